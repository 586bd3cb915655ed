// Compiles the collation's tailoring once, when building, into the bytes of a C++ source file:
// ICU takes some milliseconds to compile it, which would fall on every process's first comparison.
#include "server/CollationRules.h"

#include <cstdio>
#include <vector>

// Writes OUT.cpp, which defines kCollationImage and kCollationImageSize as Collation.cpp declares
// them. It exits 2 on wrong usage, and 1 when the collation cannot be compiled or the file cannot
// be written.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.cpp\n", argv[0]);
        return 2;
    }
    const std::u16string rules = server::collationRules();
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    UCollator* collator = ucol_openRules(rules.data(), static_cast<int32_t>(rules.size()), UCOL_ON,
                                         server::kCollationStrength, &where, &status);
    // The first cloneBinary, given no buffer, only measures the image and reports
    // U_BUFFER_OVERFLOW_ERROR, which is expected and cleared. A failure from ucol_openRules stays
    // and is reported below.
    const int32_t size = U_SUCCESS(status) ? ucol_cloneBinary(collator, nullptr, 0, &status) : 0;
    status = status == U_BUFFER_OVERFLOW_ERROR ? U_ZERO_ERROR : status;
    std::vector<uint8_t> image(static_cast<std::size_t>(size));
    if (U_SUCCESS(status)) ucol_cloneBinary(collator, image.data(), size, &status);
    if (U_FAILURE(status)) {
        std::fprintf(stderr, "the collation cannot be compiled: %s\n", u_errorName(status));
        return 1;
    }
    FILE* out = std::fopen(argv[1], "w");
    if (!out) return 1;
    std::fprintf(
        out, "// Made by bovanel-collation-image when building.\n#include <cstddef>\n\nnamespace server {\n");
    std::fprintf(
        out,
        "extern const unsigned char kCollationImage[];\nextern const std::size_t kCollationImageSize;\n");
    std::fprintf(out, "alignas(8) const unsigned char kCollationImage[] = {");
    // Bytes go out in decimal, 24 to a line, each line begun by a newline.
    for (std::size_t i = 0; i < image.size(); ++i) std::fprintf(out, "%s%u,", i % 24 ? "" : "\n", image[i]);
    std::fprintf(out, "\n};\nconst std::size_t kCollationImageSize = %d;\n}  // namespace server\n", size);
    ucol_close(collator);
    return std::fclose(out) == 0 ? 0 : 1;
}
