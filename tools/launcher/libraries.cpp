// The missing libraries of a program: its ELF loader lists them (as for ldd),
// and REQUIRES.TXT names their packages.
#include "tools/launcher/libraries.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The program's loader (PT_INTERP), "" when it has none or is no ELF file.
std::string interpreter_of(const std::string& program) {
    int fd = open(program.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "";
    std::string interp;
    Elf64_Ehdr eh;
    if (pread(fd, &eh, sizeof eh, 0) == ssize_t(sizeof eh) &&
        std::memcmp(eh.e_ident, ELFMAG, 4) == 0 && eh.e_ident[EI_CLASS] == ELFCLASS64 &&
        eh.e_phentsize == sizeof(Elf64_Phdr)) {
        for (int i = 0; i < eh.e_phnum && interp.empty(); ++i) {
            Elf64_Phdr ph;
            if (pread(fd, &ph, sizeof ph, off_t(eh.e_phoff + i * sizeof ph)) != ssize_t(sizeof ph))
                break;
            if (ph.p_type != PT_INTERP || ph.p_filesz == 0 || ph.p_filesz > 4096) continue;
            std::vector<char> text(ph.p_filesz);
            if (pread(fd, text.data(), text.size(), off_t(ph.p_offset)) == ssize_t(text.size()))
                interp.assign(text.data(), strnlen(text.data(), text.size()));
        }
    }
    close(fd);
    return interp;
}

// What the loader writes on its standard output when asked to list what the
// program loads (LD_TRACE_LOADED_OBJECTS, as ldd asks it; its --list stops at
// the first library missing).
std::string list_of(const std::string& loader, const std::string& program) {
    int out[2];
    if (pipe(out) != 0) return "";
    pid_t pid = fork();
    if (pid < 0) {
        close(out[0]);
        close(out[1]);
        return "";
    }
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        setenv("LD_TRACE_LOADED_OBJECTS", "1", 1);
        execl(loader.c_str(), loader.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) text.append(buf, size_t(n));
    close(out[0]);
    int st = 0;
    while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    return text;
}

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    size_t at = 0;
    while ((at = line.find_first_not_of(" \t\r", at)) != std::string::npos) {
        size_t end = line.find_first_of(" \t\r", at);
        out.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end;
    }
    return out;
}

// The package REQUIRES.TXT names for a library, "" when none.
std::string package_of(const std::string& library, const std::string& requires_path) {
    FILE* f = std::fopen(requires_path.c_str(), "r");
    if (!f) return "";
    std::string package;
    char line[1024];
    while (package.empty() && std::fgets(line, sizeof line, f)) {
        std::vector<std::string> w = words(std::string(line, strcspn(line, "\n")));
        for (size_t i = 1; i < w.size(); ++i)
            if (w[i] == library) package = w[0];
    }
    std::fclose(f);
    return package;
}

}  // namespace

std::string missing_libraries(const std::string& program, const std::string& requires_path) {
    std::string loader = interpreter_of(program);
    if (loader.empty()) return "";  // static, or no ELF file: nothing to tell ahead
    if (access(loader.c_str(), X_OK) != 0)
        return "its loader " + loader + " is missing (is this the machine it was built for?)";
    std::vector<std::string> missing;
    std::string listing = list_of(loader, program);
    for (size_t at = 0; at < listing.size();) {
        size_t end = listing.find('\n', at);
        if (end == std::string::npos) end = listing.size();
        std::vector<std::string> w = words(listing.substr(at, end - at));
        // "\tlibcairo.so.2 => not found"
        if (w.size() >= 4 && w[1] == "=>" && w[2] == "not" && w[3] == "found")
            missing.push_back(w[0]);
        at = end + 1;
    }
    if (missing.empty()) return "";
    std::string names, packages;
    for (size_t i = 0; i < missing.size(); ++i) {
        names += (i == 0 ? "" : i + 1 == missing.size() ? " and " : ", ") + missing[i];
        std::string p = package_of(missing[i], requires_path);
        if (!p.empty() && (" " + packages + " ").find(" " + p + " ") == std::string::npos)
            packages += (packages.empty() ? "" : " ") + p;
    }
    std::string line = names + (missing.size() == 1 ? " is missing" : " are missing");
    if (!packages.empty())
        return line + " (apt-get install " + packages + "; REQUIRES.TXT lists all Vantor needs)";
    // Installed, the programs are without REQUIRES.TXT; the manual has the list.
    if (access(requires_path.c_str(), R_OK) != 0)
        return line + " (VANTOR.DOC, section 2, names the packages Vantor needs)";
    return line + " (REQUIRES.TXT lists the packages Vantor needs)";
}
