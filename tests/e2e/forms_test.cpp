// QUILLORA_FORMS caps the instruction forms of the whole run: --version
// names the forms taken, and a load, each filter's rows, a point operation
// and a save give the same files in every form the processor has.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ops/row_forms.h"
#include "ops/table_lookup.h"
#include "pcx/pcx_codec.h"
#include "support/e2e.h"
#include "support/pcx_file.h"

namespace {

using e2e::Folder;

const char* const FORMS[] = {"portable", "avx2", "avx512"};

// A run of the tests under QUILLORA_FORMS=avx2 or avx512 on a processor
// that has no family of that form would only repeat the forms below it:
// its tests skip, naming the form.
class LackingFormSkip : public ::testing::Environment {
public:
    void SetUp() override {
        const char* setting = std::getenv("QUILLORA_FORMS");
        if (!setting) return;
        for (int cap = 1; cap < 3; ++cap)
            if (!std::strcmp(setting, FORMS[cap]) && int(codec_form()) < cap &&
                int(row_form()) < cap && int(lookup_form()) < cap)
                GTEST_SKIP() << "the processor lacks the " << setting << " forms QUILLORA_FORMS asks for";
    }
};
const auto* lacking_form_skip = ::testing::AddGlobalTestEnvironment(new LackingFormSkip);

// Sets QUILLORA_FORMS for the runs in its scope (unset: null).
struct FormsSetting {
    std::string before;
    bool was_set;
    explicit FormsSetting(const char* value) {
        const char* b = std::getenv("QUILLORA_FORMS");
        was_set = b != nullptr;
        if (b) before = b;
        if (value) ::setenv("QUILLORA_FORMS", value, 1);
        else ::unsetenv("QUILLORA_FORMS");
    }
    ~FormsSetting() {
        if (was_set) ::setenv("QUILLORA_FORMS", before.c_str(), 1);
        else ::unsetenv("QUILLORA_FORMS");
    }
};

std::string version_output(const Folder& f, const char* setting) {
    FormsSetting s(setting);
    const std::string command = "cd '" + f.path.string() + "' && '" QUILLORA_BINARY "' --version >version.txt";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return f.read("version.txt");
}

// The line --version gives under a cap (0 portable .. 2 avx512): in each
// family the widest form the processor has up to the cap.
std::string expected_forms(int cap) {
    int codec = cap;
    while (!codec_form_available(CodecForm(codec))) --codec;
    int row = cap;
    while (!row_form_available(RowForm(row))) --row;
    const RowForm saved = row_form();
    use_row_form(RowForm(row));
    const RowForm lookup = lookup_form();
    use_row_form(saved);
    return std::string("forms: codec ") + FORMS[codec] + ", row kernels " + FORMS[row] +
           ", table look-ups " + row_form_name(lookup) + "\n";
}

TEST(FormsSettingEndToEnd, VersionNamesTheFormsTheSettingLeaves) {
    Folder f(false);
    struct Case {
        const char* setting;
        int cap;
    };
    // Anything but the three words is no cap, as with no setting at all.
    const Case cases[] = {{"portable", 0}, {"avx2", 1},  {"avx512", 2}, {nullptr, 2},
                          {"", 2},         {"AVX2", 2},  {"sse", 2},    {"avx2 ", 2}};
    for (const Case& c : cases) {
        const std::string got = version_output(f, c.setting);
        EXPECT_EQ(got, "quillora " QUILLORA_VERSION "\n" + expected_forms(c.cap))
            << (c.setting ? c.setting : "(unset)");
    }
}

// Wide enough for whole vector blocks in every row: noise, runs of every
// length, black and white patches with lone dots.
std::string wide_image() {
    return fixture::gray_file(
        700, 90,
        [](int x, int y) {
            const unsigned h = unsigned(x * 7919 + y * 104729 + 17) * 2654435761u;
            if (y % 30 < 10) return int(h >> 24);
            if (y % 30 < 20) return (x / (1 + y % 67)) % 2 ? 200 : int(h >> 30) * 60;
            return (h >> 13) % 13 == 0 ? 255 - 255 * (x / 350) : 255 * (x / 350);
        },
        true);
}

TEST(FormsSettingEndToEnd, EveryFormSavesTheSameFiles) {
    const std::string ENTIRE = "menu Entire_Image\nanswer yes\n";
    const std::string load = std::string(e2e::PAST_TITLE) + "menu File Load Image New\nchoose A.PCX\nwait\n";
    const std::string save = "menu File Save Image\n" + ENTIRE + "type OUT\nkey Enter\nwait\nexit\n";
    struct Run {
        const char* name;
        std::string steps;
    };
    const Run runs[] = {
        {"load and save", ""},
        {"Sharpen", "menu Edit Filter Sharpen\nkey Enter\n" + ENTIRE + "wait\nkey Esc\nkey Esc\n"},
        {"Blur", "menu Edit Filter Blur\nkey Enter\n" + ENTIRE + "wait\nkey Esc\nkey Esc\n"},
        {"Black_White", "menu Edit Filter Black_White Ok\n" + ENTIRE + "wait\nkey Esc\nkey Esc\n"},
        {"SpotRemove",
         "menu Edit Filter SpotRemove Ok\n" + ENTIRE + "wait\nkey Enter\nkey Esc\nkey Esc\n"},
        {"Negative", "menu Edit Data Negative\n" + ENTIRE + "wait\nkey Esc\nkey Esc\n"},
    };
    Folder f;
    f.write("A.PCX", wide_image());
    std::string unchanged;  // the file of the run without an operation
    for (const Run& run : runs) {
        std::string first;
        for (const char* form : FORMS) {
            FormsSetting s(form);
            std::remove((f / "OUT.PCX").c_str());
            const e2e::Result r = e2e::run(f, load + run.steps + save);
            ASSERT_EQ(r.exit_code, 0) << run.name << ", " << form << ": " << r.stderr_text;
            const std::string saved = f.read("OUT.PCX");
            ASSERT_GT(saved.size(), 128u + 769u) << run.name << ", " << form;
            if (first.empty()) first = saved;
            else EXPECT_TRUE(saved == first) << run.name << ": " << form << " differs from portable";
        }
        // Each operation changed the image: the forms had rows to differ in.
        if (run.steps.empty()) unchanged = first;
        else EXPECT_FALSE(first == unchanged) << run.name << " changed nothing";
    }
}

}  // namespace
