// libFuzzer target for captured printer files (vanaux pdf): `make fuzz`
// builds and runs it. Each input is a print job: it is laid out as the
// printer would print it, and rendered as a PDF as vanaux pdf renders one.
// Any job is fine, however odd its commands; a crash, a sanitizer report, a
// page or a character at a place that is not a finite number, a character of
// no width, a job given in parts (as it is while it prints) that lays out
// otherwise than the whole job, or a failed PDF for a job that has pages is
// not.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/escp.h"
#include "platform/escp_pdf_internal.h"

namespace {

std::string pdf_dir, pdf_path;
const EscpPdfInfo info{{"letter", 612, 792}, "fuzz", "fuzz_escp"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char dir[] = "/tmp/fuzz_escp.XXXXXX";
    if (!mkdtemp(dir)) std::abort();
    pdf_dir = dir;
    pdf_path = pdf_dir + "/job.pdf";
    std::atexit([] { std::filesystem::remove_all(pdf_dir); });
    // The font and PDF machinery set up once, before the first input counts.
    const uint8_t warm[] =
        "\x1b"
        "EHello\r\n\x0c";
    escp_write_pdf(warm, sizeof warm - 1, pdf_path.c_str(), info, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<EscpPage> pages = escp_layout(data, size);
    for (const EscpPage& page : pages) {
        if (!std::isfinite(page.width) || !std::isfinite(page.height) || page.width <= 0 ||
            page.height <= 0)
            std::abort();
        for (const EscpRun& run : page.runs)
            if (!std::isfinite(run.x) || !std::isfinite(run.y) || !(run.advance > 0) ||
                !(run.height > 0) || run.text.empty())
                std::abort();
    }
    // In parts cut anywhere, the same pages to the last bit.
    EscpLayoutStream stream;
    std::vector<EscpPage> parts;
    size_t cut = size ? 1 + data[0] % 13 : 1;
    for (size_t at = 0; at < size; at += cut)
        stream.feed(data + at, std::min(cut, size - at), false, &parts);
    stream.feed(nullptr, 0, true, &parts);
    if (parts.size() != pages.size()) std::abort();
    for (size_t p = 0; p < pages.size(); ++p) {
        if (parts[p].width != pages[p].width || parts[p].height != pages[p].height ||
            parts[p].runs.size() != pages[p].runs.size())
            std::abort();
        for (size_t r = 0; r < pages[p].runs.size(); ++r) {
            const EscpRun &a = parts[p].runs[r], &b = pages[p].runs[r];
            if (a.x != b.x || a.y != b.y || a.advance != b.advance || a.height != b.height ||
                a.bold != b.bold || a.underline != b.underline || a.text != b.text)
                std::abort();
        }
    }
    // On the sheet: every page the paper's size, every run on it, scaled alike.
    for (const EscpPage& page : escp_on_paper(pages, info.paper)) {
        if (!(page.width == 612 && page.height == 792) &&
            !(page.width == 792 && page.height == 612))
            std::abort();
        for (const EscpRun& run : page.runs)
            if (!std::isfinite(run.x) || !std::isfinite(run.y) || !(run.advance > 0) ||
                !(run.height > 0))
                std::abort();
    }
    std::string error;
    int ok = escp_write_pdf(data, size, pdf_path.c_str(), info, &error);
    if (ok != (pages.empty() ? 0 : 1)) {
        std::fprintf(stderr, "PDF: %s\n", error.c_str());
        std::abort();
    }
    return 0;
}
