// vanaux copy: the command line of the copies between the current directory,
// another directory and a schema on a PostgreSQL server.
#include "tools/vanaux/copy.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/recman/copy.h"

// Parses the options of the copy command into one direction, a target and a schema, then hands the
// work to one of three recman calls. Parsing ends before any of them starts, so a wrong command
// line copies nothing and gives exit status 2. A copy that fails gives 1, with the message the
// call left in error. A copy that succeeds reports its count on standard output and gives 0.
const char* const vanaux_copy_help =
    "Usage: vanaux copy --into DIR [--separate-files]\n"
    "       vanaux copy --to CONNECTION [--schema S]\n"
    "       vanaux copy --from CONNECTION [--schema S] [--separate-files]\n"
    "Copies the company of the current directory, whichever way it is kept there: as one\n"
    "company database (VANTOR.DB), or as a file a data file (PRODUCT.MST, ...) as earlier\n"
    "versions kept it. Records keep their bytes, their positions and the order of their\n"
    "duplicates. A target directory must hold no data yet; nothing is in place there\n"
    "before everything is written.\n"
    "  --into DIR        every data file into directory DIR, as one company database, or\n"
    "                    with --separate-files as a file a data file: converts the company\n"
    "                    either way\n"
    "  --to CONNECTION   every data file into schema S (default vantor) on a PostgreSQL\n"
    "                    server (created when missing; a file of the same name there is\n"
    "                    replaced), in one server transaction; CONNECTION is a libpq\n"
    "                    connection string, e.g. postgresql://user@host/dbname\n"
    "  --from CONNECTION every data file of the schema, read in one snapshot, into the\n"
    "                    current directory, as one company database or --separate-files\n";

namespace {

// Returns the exit status for a wrong command line, so that a caller can print and leave with a
// single return.
int usage() {
    std::fprintf(stderr,
                 "vanaux: copy takes --into DIR or --to|--from CONNECTION [--schema S] "
                 "[--separate-files] (see vanaux copy --help)\n");
    return 2;
}

}  // namespace

int vanaux_copy(int argc, char** argv) {
    if (argc == 3 && (std::strcmp(argv[2], "--help") == 0 || std::strcmp(argv[2], "-h") == 0))
        return std::fputs(vanaux_copy_help, stdout), 0;
    // The schema starts at its default, so its text alone cannot tell whether the user named one;
    // schema_given keeps that apart for the check after the loop.
    std::string where, schema = "vantor";
    bool schema_given = false, files = false;
    int direction = 0;  // 1 to the server, -1 from it, 2 into a directory
    for (int i = 2; i < argc; i++) {
        std::string a = argv[i];
        // The direction == 0 test admits one direction only: in "--to A --from B" the second
        // option matches no branch and ends in usage(). A missing or empty value falls through the
        // same way.
        if ((a == "--to" || a == "--from" || a == "--into") && i + 1 < argc && direction == 0 &&
            argv[i + 1][0]) {
            direction = a == "--to" ? 1 : a == "--from" ? -1 : 2;
            where = argv[++i];
        } else if (a == "--schema" && i + 1 < argc && argv[i + 1][0]) {
            schema = argv[++i];
            schema_given = true;
        } else if (a == "--separate-files") {
            files = true;
        } else {
            return usage();
        }
    }
    // Combinations that have no meaning are refused rather than ignored: a schema exists only on
    // the server, and a file layout only in a directory, so --into takes no --schema and --to
    // takes no --separate-files.
    if (direction == 0 || (direction == 2 && schema_given) || (direction == 1 && files))
        return usage();
    CopyLayout layout = files ? COPY_SEPARATE_FILES : COPY_COMPANY_DATABASE;
    std::string error;
    int n = 0;
    // The layout goes only to the two calls that write a directory. Each call returns nonzero on
    // failure; n is used only after a zero status.
    int status = direction == 1    ? recman_copy_to_server(where, schema, &error, &n)
                 : direction == -1 ? recman_copy_from_server(where, schema, layout, &error, &n)
                                   : recman_copy_to_directory(where, layout, &error, &n);
    if (status) {
        std::fprintf(stderr, "vanaux: copy: %s\n", error.c_str());
        return 1;
    }
    if (direction == 2)
        std::printf("%d data files copied into %s, %s.\n", n, where.c_str(),
                    files ? "a file a data file" : "one company database (VANTOR.DB)");
    else
        std::printf("%d data files copied %s schema %s.\n", n, direction > 0 ? "into" : "from",
                    schema.c_str());
    return 0;
}
