// vanaux copy: the command line of the copy between the current directory
// and a schema on a PostgreSQL server.
#include "tools/vanaux/copy.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/recman/copy.h"

const char* const vanaux_copy_help =
    "Usage: vanaux copy --to CONNECTION [--schema S]\n"
    "       vanaux copy --from CONNECTION [--schema S]\n"
    "Copies the company between the data files of the current directory and schema S (default\n"
    "vantor) on a PostgreSQL server; CONNECTION is a libpq connection string, e.g.\n"
    "postgresql://user@host/dbname. Records keep their bytes and their positions.\n"
    "  --to    every data file of the directory into the schema (created when missing; a file\n"
    "          of the same name there is replaced), in one server transaction\n"
    "  --from  every data file of the schema into the directory, which must hold none of\n"
    "          them yet; read in one snapshot, each file renamed into place once all are written\n";

int vanaux_copy(int argc, char** argv) {
    if (argc == 3 && (std::strcmp(argv[2], "--help") == 0 || std::strcmp(argv[2], "-h") == 0))
        return std::fputs(vanaux_copy_help, stdout), 0;
    std::string dsn, schema = "vantor";
    int direction = 0;  // 1 to the server, -1 from it
    for (int i = 2; i < argc; i++) {
        std::string a = argv[i];
        if ((a == "--to" || a == "--from") && i + 1 < argc && direction == 0) {
            direction = a == "--to" ? 1 : -1;
            dsn = argv[++i];
        } else if (a == "--schema" && i + 1 < argc && argv[i + 1][0]) {
            schema = argv[++i];
        } else {
            std::fprintf(stderr,
                         "vanaux: copy takes --to|--from CONNECTION [--schema S] (see vanaux copy "
                         "--help)\n");
            return 2;
        }
    }
    if (direction == 0 || dsn.empty()) {
        std::fprintf(
            stderr,
            "vanaux: copy takes --to|--from CONNECTION [--schema S] (see vanaux copy --help)\n");
        return 2;
    }
    std::string error;
    int files = 0;
    int status = direction > 0 ? recman_copy_to_server(dsn, schema, &error, &files)
                               : recman_copy_from_server(dsn, schema, &error, &files);
    if (status) {
        std::fprintf(stderr, "vanaux: copy: %s\n", error.c_str());
        return 1;
    }
    std::printf("%d data files copied %s schema %s.\n", files, direction > 0 ? "into" : "from",
                schema.c_str());
    return 0;
}
