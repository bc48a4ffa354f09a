// The distribution folder installed as a person would: the installer in a
// terminal, then Vantor started in the installed directory.
#include "pane.h"

TEST(EndToEnd, InstallFromTheDistributionFolderAndStart) {
    Pane pane;
    // HOME points into the pane's own directory, so the installation lands there and not in the
    // home of whoever runs the test. The export lasts in this shell, and the later cd relies on
    // it.
    std::string home = pane.dir() + "/home";
    std::filesystem::create_directories(home);
    // The typed command holds "INSTALLER_STATUS=$?" literally, so waiting for "INSTALLER_STATUS=0"
    // matches only what echo prints after the installer has ended.
    pane.type("export HOME=" + shell_quote(home) + "; " + VANTOR_BIN_DIR +
              "/dist/installer; echo INSTALLER_STATUS=$?");
    pane.key("Enter");
    ASSERT_TRUE(pane.wait_for("Vantor Installation 1.02")) << pane.screen();
    EXPECT_NE(pane.screen().find("YOUR ORIGINAL DISK IS IN DRIVE:A"), std::string::npos)
        << pane.screen();
    pane.key("Down");
    ASSERT_TRUE(pane.wait_for("INSTALL TO YOUR HARD DISK AS:C:\\VANTOR")) << pane.screen();
    pane.key("F10");
    ASSERT_TRUE(pane.wait_for("UNPACK SAMPLE DATA ?")) << pane.screen();
    EXPECT_NE(pane.screen().find("Unpack them to hard disk"), std::string::npos);
    pane.type("u");
    // This wait has its own, explicit limit because the installer does its whole work, sample data
    // included, between the key and the status line.
    ASSERT_TRUE(pane.wait_for("INSTALLER_STATUS=0", true, 60000)) << pane.screen();
    EXPECT_NE(pane.screen().find("The sample company is ready."), std::string::npos)
        << pane.screen();
    // The target shown as C:\VANTOR on the form is the directory VANTOR under HOME on the real
    // disk.
    EXPECT_NE(pane.screen().find("Vantor is installed in " + home + "/VANTOR."), std::string::npos)
        << pane.screen();
    for (const char* name :
         {"VANTOR.EXE", "VANMAIN.EXE", "BTRIEVE.EXE", "VANAUX.COM", "VANTOR.DOC", "VANTOR.DB"})
        EXPECT_TRUE(std::filesystem::exists(home + "/VANTOR/" + name)) << name;
    // The sample company is there as VANTOR.DB, while the program DEMOSET.COM must not be in the
    // installed directory.
    EXPECT_FALSE(std::filesystem::exists(home + "/VANTOR/DEMOSET.COM"));

    // The sample company opens: the inventory screen shows its first item.
    pane.type("clear; cd \"$HOME/VANTOR\" && ./VANTOR.EXE; echo VANTOR_STATUS=$?");
    // The command just typed starts with clear, so text left by the installer is gone before the
    // waits below look at the pane.
    pane.key("Enter");
    ASSERT_TRUE(pane.wait_for("Release as of: December 20, 2026")) << pane.screen();
    pane.key("Space");
    ASSERT_TRUE(pane.wait_for("Access to database information")) << pane.screen();
    pane.key("Enter");
    ASSERT_TRUE(pane.wait_for("Access to inventory file")) << pane.screen();
    pane.key("Enter");
    ASSERT_TRUE(pane.wait_for("Archive box, pack of 10")) << pane.screen();
    EXPECT_NE(pane.screen().find("ARCH-BOX"), std::string::npos) << pane.screen();
    // Each Escape is sent only once the effect of the one before is visible: first the inventory
    // screen closes, then the next Escape raises the exit question.
    pane.key("Escape");
    ASSERT_TRUE(pane.wait_for("Archive box, pack of 10", false)) << pane.screen();
    pane.key("Escape");
    ASSERT_TRUE(pane.wait_for("Do you really want to exit Vantor?")) << pane.screen();
    pane.type("x");
    ASSERT_TRUE(pane.wait_for("VANTOR_STATUS=0")) << pane.screen();
}

TEST(EndToEnd, LauncherRefusesWhatIsNoTerminal) {
    // The status is echoed into the captured text, since output_of hands back only a string; the
    // checks below look for both the message and the number in it.
    std::string out =
        output_of(std::string(VANTOR_BIN_DIR) + "/dist/VANTOR.EXE </dev/null 2>&1; echo status=$?");
    EXPECT_NE(out.find("VANTOR.EXE: standard input and output must be a terminal"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("status=2"), std::string::npos) << out;
    // Compared whole, final newline included, so a single additional line of output would fail.
    out = output_of(std::string(VANTOR_BIN_DIR) + "/dist/VANTOR.EXE --version");
    EXPECT_EQ(out, "VANTOR.EXE " VANTOR_VERSION " (release as of " VANTOR_RELEASE_DATE ")\n");
}
