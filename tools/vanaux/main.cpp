// vanaux: Vantor's companion tool for the data directory (the current one).
//
//   vanaux pdf PRINTFILE -o OUT.pdf     a captured printer file as a PDF
//   vanaux export FILE [-o OUT.csv] [--bom]   a data file as CSV (standard output by default)
//   vanaux import FILE IN.csv [--update] [--create-groups] [--dry-run] [--separator C]
//                 [--decimal-comma]
//   vanaux copy --into DIR [--separate-files]         the company into another directory
//   vanaux copy --to|--from CONNECTION [--schema S]   the company to or from PostgreSQL
//
// Exit status 0 on success, 1 on bad data or a failing file (the messages on
// standard error, one a line), 2 on a wrong command line.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "documents/csv_documents.h"
#include "documents/returns.h"
#include "masters/csv_masters.h"
#include "platform/escp.h"
#include "platform/recman/backup.h"
#include "records/csv.h"
#include "records/csv_export.h"
#include "records/csv_import.h"
#include "records/csv_values.h"
#include "tools/vanaux/copy.h"

#ifndef VANTOR_VERSION
// Runs one command of the tool per process: main registers the CSV layouts, picks the command by
// its first argument and returns that command's result as the exit status. The commands receive
// the whole argv, so their own arguments begin at index 2 and argc == 3 means exactly one
// argument. Export and import look the data file name up as a layout, except that a stock count
// takes a path of its own. Each command checks its command line before it opens a file, and
// results go to standard output, errors to standard error. This version string is the fallback
// when the build defines none.
#define VANTOR_VERSION "1.0.0"
#endif

namespace {

// The help texts are printed with fputs and not as a format, so a percent sign in them would come
// out as it stands.
const char* const main_help =
    "Usage: vanaux COMMAND [ARGS]\n"
    "Vantor's companion tool; it works on the data files of the current directory.\n"
    "\n"
    "Commands:\n"
    "  pdf PRINTFILE -o OUT.pdf   render a captured printer file (e.g. PRINTER.PRN) as PDF\n"
    "  export FILE [-o OUT.csv]   write a data file (PRODUCT.MST, GROUP.MST, ...) as CSV\n"
    "  import FILE IN.csv [...]   load groups, customers, vendors or inventory items from CSV\n"
    "  copy --into DIR [--separate-files]        the company into another directory, as one\n"
    "                             company database or as a file a data file (converts)\n"
    "  copy --to|--from CONNECTION [--schema S]  the company to or from a PostgreSQL schema\n"
    "  backup FILE                the company database (VANTOR.DB) as it stands, into FILE,\n"
    "                             while others go on working\n"
    "  restore FILE               a backup into the current directory, which holds no data\n"
    "\n"
    "  vanaux COMMAND --help      what a command takes\n"
    "  vanaux --version           the version\n";

const char* const backup_help =
    "Usage: vanaux backup FILE\n"
    "       vanaux restore FILE\n"
    "backup copies the company database of the current directory (VANTOR.DB) into FILE, a\n"
    "new file: the copy shows the company as it stood at one moment, while other users go on\n"
    "reading and saving. restore puts such a copy into the current directory, which must hold\n"
    "no data yet, as its company database. A directory that keeps a file a data file is\n"
    "backed up by copying the directory while no copy of Vantor saves.\n";

const char* const pdf_help =
    "Usage: vanaux pdf PRINTFILE -o OUT.pdf\n"
    "Renders the printer bytes in PRINTFILE (code page 437 text with Epson ESC/P control\n"
    "sequences, as Vantor prints them) as a PDF: one page per printed page, pitch, condensed,\n"
    "bold, double width and height as the printer shows them, on the paper of VANTOR_PAPER\n"
    "(letter or a4; by default the locale's): upright when the lines fit, else across, else\n"
    "scaled down to fit, every character in its column. The PDF's title is PRINTFILE's name.\n";

const char* const export_help =
    "Usage: vanaux export FILE [-o OUT.csv] [--bom]\n"
    "Writes the data file FILE of the current directory as CSV (UTF-8, RFC 4180) with a header\n"
    "row of column names: numbers as numbers, dates as yyyy-mm-dd, memoranda as their text,\n"
    "telephone numbers as typed. Documents and stock cards give one row per line, the record's\n"
    "own columns repeated.\n"
    "FILE is one of PRODUCT.MST GROUP.MST CUSTOMER.MST VENDOR.MST STKCARD.MST PURCHASE.TRN\n"
    "RECEIVE.TRN ORDER.TRN INVOICE.TRN SHIPPED.TRN VENDRET.TRN CUSTRET.TRN STKCOUNT.TRN MEMO.DAT\n"
    "COMPANY.DAT SUMMARY.DAT.\n"
    "\n"
    "  --bom  start with a UTF-8 byte-order mark, so that a spreadsheet opening the file shows\n"
    "         accented letters and box characters right; leave it out for other programs\n";

// The options here are matched one by one in cmd_import, so a new option needs a change in both
// places. --date belongs to the stock count form alone.
const char* const import_help =
    "Usage: vanaux import FILE IN.csv [--update] [--create-groups] [--dry-run]\n"
    "                    [--separator C] [--decimal-comma]\n"
    "       vanaux import STKCOUNT.TRN IN.csv --date YYYY-MM-DD [--dry-run]\n"
    "Loads GROUP.MST, CUSTOMER.MST, VENDOR.MST or PRODUCT.MST from CSV whose header row names\n"
    "the columns in any order and any case (\"Item Code\" is item_code; the code column is\n"
    "required, an unknown column is refused). A file `vanaux export` wrote imports as it is:\n"
    "the columns the program works out are named on standard error and not imported.\n"
    "Blanks around a cell are dropped; a text that must keep them is quoted (\"  like this \").\n"
    "Codes are upper-cased and checked against their pictures, numbers and dates checked; an\n"
    "inventory item with a beginning quantity gets its opening cost layer and its stock card.\n"
    "Every bad value is reported as FILE:LINE:COLUMN: REASON (the first 100) and then nothing\n"
    "is written; a good file is stored in one transaction. A file saved as \"CSV UTF-8\" or\n"
    "separated by semicolons, as spreadsheets write them, is read as it is.\n"
    "\n"
    "A stock count (STKCOUNT.TRN) is a file of item_code and counted, one row per item, as a\n"
    "scanner or a spreadsheet writes it: it becomes count documents of the date given, twenty\n"
    "lines each, and each item's difference against its stock on hand is posted as the\n"
    "Inventory count screen posts it, all in one transaction; every bad row is reported and\n"
    "then nothing is written.\n"
    "\n"
    "  --update         a code already on file is updated instead of refused\n"
    "  --create-groups  an item's missing group is added instead of refused\n"
    "  --dry-run        check everything, write nothing\n"
    "  --separator C    the cells are separated by C: ',' ';' or 'tab' (by default ';' when\n"
    "                   the header line has semicolons and no comma, else ',')\n"
    "  --decimal-comma  numbers are written 1234,50 (so always with ';'); thousands separators\n"
    "                   (1,234.50 or 1.234,50) are never read\n";

// For a wrong command line only; bad data and failing files return 1 from the commands themselves.
// Returning the status lets a caller write "return usage(...)".
int usage(const char* message) {
    std::fprintf(stderr, "vanaux: %s (vanaux --help tells more)\n", message);
    return 2;
}

bool is_help(const char* arg) {
    return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0;
}

// Reads the whole print job into memory, works out title and paper, and only then has the PDF
// written. The argument order is fixed: PRINTFILE, then -o, then the output.
int cmd_pdf(int argc, char** argv) {
    if (argc == 3 && is_help(argv[2])) return std::fputs(pdf_help, stdout), 0;
    if (argc != 5 || std::strcmp(argv[3], "-o") != 0)
        return usage("pdf takes PRINTFILE -o OUT.pdf");
    // Binary mode keeps the printer's control bytes as they are on platforms that translate line
    // ends in text files.
    FILE* in = std::fopen(argv[2], "rb");
    if (!in) {
        std::fprintf(stderr, "vanaux: %s: %s\n", argv[2], std::strerror(errno));
        return 1;
    }
    std::vector<uint8_t> job;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) job.insert(job.end(), buf, buf + n);
    std::fclose(in);
    std::string error;
    std::string title = argv[2];
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name stays.
    // "jobs/PRINTER.PRN" becomes "PRINTER.PRN" here and "PRINTER" in the next statement, where a
    // name without a dot is likewise kept whole.
    title = title.substr(title.rfind('/') + 1);
    // VANTOR_VERSION must be a string literal, since it is joined to "Vantor " at compile time.
    // The paper starts empty and is filled in by escp_paper, which therefore has to come before
    // escp_write_pdf.
    EscpPdfInfo info{{}, title.substr(0, title.rfind('.')), "Vantor " VANTOR_VERSION};
    if (!escp_paper(&info.paper, &error)) {
        std::fprintf(stderr, "vanaux: %s\n", error.c_str());
        return 1;
    }
    if (!escp_write_pdf(job.data(), job.size(), argv[4], info, &error)) {
        std::fprintf(stderr, "vanaux: %s: %s\n", argv[4], error.c_str());
        return 1;
    }
    return 0;
}

// Prints its own message when the name is unknown, so callers just return 1 on null.
const CsvLayout* layout_of(const char* file) {
    const CsvLayout* layout = csv_layout(file);
    if (!layout) std::fprintf(stderr, "vanaux: %s: not a Vantor data file name\n", file);
    return layout;
}

// Each line of a message on standard error after "vanaux: ".
void report(const std::string& message) {
    // Walks the message from newline to newline. For "a\nb" the first round prints "a" and moves
    // start to 2; the second finds no newline, prints "b" and returns. In that last round end is
    // npos, and substr cuts the oversized length down to what is left. An empty message still
    // gives one line.
    size_t start = 0;
    for (;;) {
        size_t end = message.find('\n', start);
        std::fprintf(stderr, "vanaux: %s\n", message.substr(start, end - start).c_str());
        if (end == std::string::npos) return;
        start = end + 1;
    }
}

// Options and the file name may come in any order; whatever does not begin with a dash is
// collected and must come to exactly one name.
int cmd_export(int argc, char** argv) {
    if (argc == 3 && is_help(argv[2])) return std::fputs(export_help, stdout), 0;
    bool bom = false;
    const char* path = nullptr;
    std::vector<const char*> args;
    for (int i = 2; i < argc; ++i) {
        // A second -o, or one without a value, misses its branch and is reported as an unknown
        // option, because it begins with a dash.
        if (std::strcmp(argv[i], "--bom") == 0)
            bom = true;
        else if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc && !path)
            path = argv[++i];
        else if (argv[i][0] == '-')
            return usage((std::string("unknown option ") + argv[i]).c_str());
        else
            args.push_back(argv[i]);
    }
    if (args.size() != 1) return usage("export takes FILE [-o OUT.csv] [--bom]");
    // The name is looked up before the output is opened, since opening with "wb" empties an
    // existing file: a mistyped data file name must not cost the user an earlier export.
    const CsvLayout* layout = layout_of(args[0]);
    if (!layout) return 1;
    FILE* out = path ? std::fopen(path, "wb") : stdout;
    if (!out) {
        std::fprintf(stderr, "vanaux: %s: %s\n", path, std::strerror(errno));
        return 1;
    }
    // The mark has to be the very first bytes of the output, so it is written before csv_export
    // puts out the header row.
    if (bom) std::fputs(CSV_BOM, out);
    std::string error;
    int ok = csv_export(*layout, out, &error);
    // fclose stands before the test of ok so that the file is closed after a failed export too.
    // Buffered data may reach the disk only at the close, so a failing close turns success into
    // failure; an earlier error from csv_export keeps its own message. Standard output is left
    // open.
    if (out != stdout && std::fclose(out) != 0 && ok) {
        ok = 0;
        error = std::string(path) + ": " + std::strerror(errno);
    }
    if (!ok) {
        report(error);
        return 1;
    }
    return 0;
}

// vanaux import STKCOUNT.TRN IN.csv --date YYYY-MM-DD [--dry-run]
int import_count(const char* csv, const char* date, const CsvImportOptions& options) {
    // Stock counts need a date from the command line because their CSV holds only item codes and
    // counts.
    if (!date) return usage("a stock count takes --date YYYY-MM-DD");
    char stored[9] = {};
    std::string reason;
    // Describes a made-up column, so that the option goes through the same date conversion as a
    // CSV cell.
    static const CsvColumn date_column = {"date", CT_DATE, 0, 0, 9, 0, nullptr};
    // An accepted value that leaves stored empty is refused as well, since the count documents
    // must carry a date. This happens before the CSV is opened.
    if (!csv_cell_date(stored, date_column, date, &reason) || stored[0] == '\0')
        return usage(("--date " + std::string(date) + ": " + reason).c_str());
    FILE* in = std::fopen(csv, "rb");
    if (!in) {
        std::fprintf(stderr, "vanaux: %s: %s\n", csv, std::strerror(errno));
        return 1;
    }
    std::string note = std::string("Imported from ") + csv;
    // The note is held to 36 bytes. "Imported from " takes 14 of them, which leaves 22 for the
    // start of the path.
    if (note.size() > 36) note = note.substr(0, 36);
    CountImported done;
    std::string error;
    bool ok = count_import(in, csv, stored, note.c_str(), options.dry_run, &done, &error);
    std::fclose(in);
    if (!ok) {
        report(error);
        return 1;
    }
    // The dry run is tested first, because it reports checked lines whatever the number of
    // documents. A file without counted items gets its own message. Otherwise the document numbers
    // follow: one document shows just done.first, several show first and last joined by a dash.
    // With twenty lines to a document, 45 items make three documents and so a range.
    if (options.dry_run)
        std::printf("%s: %ld item%s checked, nothing written\n", STKCOUNT_NAME, done.lines,
                    done.lines == 1 ? "" : "s");
    else if (done.documents == 0)
        std::printf("%s: no item counted\n", STKCOUNT_NAME);
    else
        std::printf("%s: %ld item%s counted on %s%s%s\n", STKCOUNT_NAME, done.lines,
                    done.lines == 1 ? "" : "s", done.first, done.documents > 1 ? "-" : "",
                    done.documents > 1 ? done.last : "");
    return 0;
}

// Collects the options, then sends a stock count to import_count and everything else through the
// layout to csv_import.
int cmd_import(int argc, char** argv) {
    if (argc == 3 && is_help(argv[2])) return std::fputs(import_help, stdout), 0;
    CsvImportOptions options;
    const char* date = nullptr;
    std::vector<const char*> args;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--update") == 0)
            options.update = true;
        else if (std::strcmp(argv[i], "--create-groups") == 0)
            options.create_groups = true;
        else if (std::strcmp(argv[i], "--dry-run") == 0)
            options.dry_run = true;
        else if (std::strcmp(argv[i], "--date") == 0 && i + 1 < argc)
            date = argv[++i];
        else if (std::strcmp(argv[i], "--decimal-comma") == 0)
            options.decimal_comma = true;
        else if (std::strcmp(argv[i], "--separator") == 0 && i + 1 < argc) {
            // Besides the word, a tab may be given as a real tab character or as the two
            // characters backslash and t, which a shell passes on unchanged. When the option is
            // absent, options.separator keeps its initial value.
            std::string c = argv[++i];
            if (c == "tab" || c == "\\t" || c == "\t")
                options.separator = '\t';
            else if (c == "," || c == ";")
                options.separator = c[0];
            else
                return usage("--separator takes ',' ';' or 'tab'");
        } else if (argv[i][0] == '-' && argv[i][1] == '-')
            return usage((std::string("unknown option ") + argv[i]).c_str());
        else
            args.push_back(argv[i]);
    }
    if (args.size() != 2) return usage("import takes FILE IN.csv");
    // The stock count branches off before the layout lookup, as it is posted as documents through
    // count_import rather than loaded as records. The comparison is exact, upper case included.
    if (std::strcmp(args[0], STKCOUNT_NAME) == 0) return import_count(args[1], date, options);
    if (date) return usage("--date is for a stock count (STKCOUNT.TRN)");
    const CsvLayout* layout = layout_of(args[0]);
    if (!layout) return 1;
    // A layout can exist for export alone; its import member decides whether the file may be
    // loaded.
    if (!layout->import) {
        std::fprintf(stderr,
                     "vanaux: %s: only GROUP.MST, CUSTOMER.MST, VENDOR.MST and PRODUCT.MST can be "
                     "imported\n",
                     layout->file);
        return 1;
    }
    FILE* in = std::fopen(args[1], "rb");
    if (!in) {
        std::fprintf(stderr, "vanaux: %s: %s\n", args[1], std::strerror(errno));
        return 1;
    }
    long rows = 0;
    std::string error;
    std::vector<std::string> notes;
    int ok = csv_import(*layout, in, args[1], options, &rows, &error, &notes);
    std::fclose(in);
    // Notes are shown whether or not the import succeeded, and ahead of the errors, so the user
    // sees which columns were left out in both cases.
    for (const std::string& note : notes) report(note);
    if (!ok) {
        report(error);
        return 1;
    }
    std::printf("%s: %ld record%s %s\n", layout->file, rows, rows == 1 ? "" : "s",
                options.dry_run ? "checked, nothing written" : "imported");
    return 0;
}

// vanaux backup FILE | vanaux restore FILE
int cmd_backup(const std::string& cmd, int argc, char** argv) {
    // Serves both commands, which take the same single argument; cmd selects the call and the
    // wording. An empty file name is refused as a wrong command line.
    if (argc == 3 && is_help(argv[2])) return std::fputs(backup_help, stdout), 0;
    if (argc != 3 || !argv[2][0]) return usage((cmd + " takes one FILE").c_str());
    std::string error;
    // Anything other than "backup" means restore, so main must pass only these two names. The
    // status is nonzero on failure, the reverse of csv_import's result.
    int status = cmd == "backup" ? recman_backup(argv[2], &error) : recman_restore(argv[2], &error);
    if (status) {
        std::fprintf(stderr, "vanaux: %s: %s\n", cmd.c_str(), error.c_str());
        return 1;
    }
    // Both possible formats are literals with exactly one %s, matching the single argument; a
    // changed wording must keep that.
    std::printf(cmd == "backup" ? "The company is backed up into %s.\n"
                                : "The company is restored from %s.\n",
                argv[2]);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Both registrations run before any command, so that the layouts are in place when export or
    // import looks up a name.
    csv_register_masters();
    csv_register_documents();
    if (argc < 2) return usage("a command is needed");
    std::string cmd = argv[1];
    if (is_help(argv[1])) return std::fputs(main_help, stdout), 0;
    if (cmd == "--version")
        return std::printf("vanaux %s (release as of %s)\n", VANTOR_VERSION, VANTOR_RELEASE_DATE),
               0;
    if (cmd == "pdf") return cmd_pdf(argc, argv);
    if (cmd == "export") return cmd_export(argc, argv);
    if (cmd == "import") return cmd_import(argc, argv);
    if (cmd == "copy") return vanaux_copy(argc, argv);
    if (cmd == "backup" || cmd == "restore") return cmd_backup(cmd, argc, argv);
    // The joined string is a temporary that lives until the end of the full expression, so its
    // c_str() stays valid while usage prints it.
    return usage(("unknown command " + cmd).c_str());
}
