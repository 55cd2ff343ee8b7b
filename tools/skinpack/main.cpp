// skinpack: builds, appends, inspects, checks and tries skin packages of the client.
#include <json/writer.h>

#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "tools/skinpack/ClientSkin.h"
#include "tools/skinpack/ExecutableAppender.h"
#include "tools/skinpack/PackageBuilder.h"
#include "tools/skinpack/SkinInspector.h"
#include "tools/skinpack/SkinReview.h"
#include "tools/skinpack/SkinTrial.h"
#include "tools/skinpack/TextCodec.h"

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsageError = 2;

constexpr const char* kVersion = "skinpack 1.1";

constexpr const char* kUsage =
    "usage:\n"
    "  skinpack check FILE|DIR                list the skin's faults (exit 1 when there are any)\n"
    "                                         and warnings (on standard error)\n"
    "  skinpack build DIR -o FILE.zip [--force]\n"
    "                                         check, then pack the folder's config/ into a package;\n"
    "                                         --force packs a skin with faults too\n"
    "  skinpack append EXE PACKAGE -o OUT     append a package to a client executable\n"
    "  skinpack inspect FILE|DIR              print the configuration the client reads, as JSON\n"
    "  skinpack try DIR [--platform URL] [--client EXE]\n"
    "                                         run the skin at once in a temporary copy of the client\n"
    "  skinpack --version | --help\n"
    "FILE is a skinned executable (PE32 or ELF) or a package; DIR is a skin folder\n"
    "holding config/cg.txt and the pictures. Exit status: 0 done, 1 failed (or faults\n"
    "found), 2 wrong usage.\n";

// The parsed arguments. The command functions rely on ParseArguments having checked them, and
// index operands and options without testing again.
struct CommandLine {
    std::string command;
    std::vector<std::string> operands;
    std::map<std::string, std::string> options;  // "-o", "--platform", "--client": value; "--force": ""
};

// What each command takes: its operands, the options it needs and those it allows.
struct Shape {
    const char* command;
    std::size_t operands;
    const char* operandNames;
    // An option listed here must be in allowed too: ParseArguments refuses options by that list
    // before it looks for the required ones.
    std::vector<std::string> required;
    std::vector<std::string> allowed;
};

const std::vector<Shape>& Shapes() {
    static const std::vector<Shape> shapes = {
        {"check", 1, "FILE|DIR", {}, {}},
        {"build", 1, "DIR", {"-o"}, {"-o", "--force"}},
        {"append", 2, "EXE PACKAGE", {"-o"}, {"-o"}},
        {"inspect", 1, "FILE|DIR", {}, {}},
        {"try", 1, "DIR", {}, {"--platform", "--client"}},
    };
    return shapes;
}

// Must be kept in step with Shapes. An option that takes a value but is missing here would be
// stored as a bare flag, and its value would be counted as an operand.
bool TakesValue(const std::string& option) { return option == "-o" || option == "--platform" || option == "--client"; }

// Empty when the line is well formed; otherwise what is wrong with it.
std::string ParseArguments(int argc, char** argv, CommandLine& line) {
    if (argc < 2) return "no command given";
    line.command = argv[1];
    const Shape* shape = nullptr;
    for (const Shape& s : Shapes()) {
        // The pointer stays valid after the loop because the table is a static that is not changed
        // once built.
        if (line.command == s.command) shape = &s;
    }
    if (!shape) return "unknown command '" + line.command + "'";
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        // A lone "-" and an empty argument count as operands, not as options.
        if (argument.size() < 2 || argument[0] != '-') {
            line.operands.push_back(argument);
            continue;
        }
        bool allowed = false;
        for (const std::string& option : shape->allowed) allowed = allowed || option == argument;
        if (!allowed) return line.command + " does not take " + argument;
        if (line.options.count(argument)) return argument + " is given twice";
        if (TakesValue(argument) && i + 1 >= argc) return argument + " needs a value";
        // The next argument is taken as the value whatever it looks like: in "-o --force" the
        // output file is named "--force" and nothing is forced.
        line.options[argument] = TakesValue(argument) ? argv[++i] : "";
    }
    for (const std::string& option : shape->required) {
        if (!line.options.count(option)) return line.command + " needs " + option + " and the file to write";
    }
    // Checked last, once option values have been taken out of the count. "append client.exe -o
    // out" gives "append takes EXE PACKAGE (1 given)".
    if (line.operands.size() != shape->operands) {
        return line.command + " takes " + shape->operandNames + " (" + std::to_string(line.operands.size()) +
               " given)";
    }
    return "";
}

int Fail(const std::string& message) {
    std::cerr << "skinpack: " << message << "\n";
    return kFailed;
}

// Faults go to standard output and warnings to standard error, so a redirected report holds the
// faults alone.
int Check(const CommandLine& line) {
    SkinReview review;
    std::string error;
    if (!ReviewSkin(line.operands[0], review, error)) return Fail(error);
    for (const std::string& fault : review.faults) std::cout << fault << "\n";
    // Warnings do not fail the check: the demo skin rightly trusts the demo key.
    for (const std::string& warning : review.warnings) std::cerr << warning << "\n";
    return review.faults.empty() ? kOk : kFailed;
}

int Build(const CommandLine& line) {
    const std::string& folder = line.operands[0];
    // at would throw if the option were missing; ParseArguments has already refused a build
    // without -o.
    const std::string& output = line.options.at("-o");
    std::vector<SkinFile> files;
    std::vector<std::string> skipped;
    std::string error;
    if (!ListSkinFiles(folder, output, files, skipped, error)) return Fail(error);
    SkinReview review;
    if (!ReviewSkin(folder, review, error)) return Fail(error);
    const bool force = line.options.count("--force") != 0;
    for (const std::string& fault : review.faults) std::cerr << fault << "\n";
    for (const std::string& warning : review.warnings) std::cerr << warning << "\n";
    // The review is printed in full before this decision, so a forced build still shows what is
    // wrong with the skin.
    if (!review.faults.empty() && !force) {
        return Fail("not packed: " + std::to_string(review.faults.size()) +
                    " fault(s) above (skinpack check lists them); --force packs it anyway");
    }
    if (!BuildPackage(folder, output, error, &skipped)) return Fail(error);
    // The reason is told from the name alone: rfind with position 0 matches only at the start, so
    // "config/.draft" is reported as a dot-file or backup and "notes.txt" as outside config/.
    for (const std::string& name : skipped) {
        std::cerr << "skinpack: left out " << name
                  << (name.rfind("config/", 0) == 0 ? " (dot-file or editor backup)" : " (only config/ is packed)")
                  << "\n";
    }
    return kOk;
}

int Append(const CommandLine& line) {
    std::string error;
    return AppendPackage(line.operands[0], line.operands[1], line.options.at("-o"), error) ? kOk : Fail(error);
}

int Inspect(const CommandLine& line) {
    ClientSkin skin;
    // Unlike Check, this needs a configuration the client can read; otherwise nothing is printed
    // on standard output.
    if (!skin.ReadAsClient(line.operands[0])) return Fail(skin.Error());
    TextCodec codec;
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "  ";
    writer["emitUTF8"] = true;
    std::cout << Json::writeString(writer, DescribeSkin(skin.Config(), codec)) << "\n";
    return kOk;
}

int Try(const CommandLine& line) {
    TrialOptions options;
    options.skinFolder = line.operands[0];
    if (line.options.count("--platform")) options.platform = line.options.at("--platform");
    if (line.options.count("--client")) options.client = line.options.at("--client");
    SkinReview review;
    std::string error;
    // Faults are shown, not enforced: trying a skin is how its author finds them.
    if (ReviewSkin(options.skinFolder, review, error)) {
        for (const std::string& fault : review.faults) std::cerr << fault << "\n";
    }
    int status = 0;
    if (!TrySkin(options, status, error)) return Fail(error);
    // The client's status is put into the message, not handed on as the exit status: a client
    // ended by signal 11 is reported as 139, and skinpack exits with 1.
    return status == 0 ? kOk : Fail("the client ended with status " + std::to_string(status));
}

}  // namespace

int main(int argc, char** argv) {
    // These are recognised only as the sole argument. "check --help" goes to ParseArguments, which
    // refuses it as an option check does not take.
    if (argc == 2) {
        const std::string only = argv[1];
        if (only == "--help" || only == "-h") {
            std::cout << kUsage;
            return kOk;
        }
        if (only == "--version") {
            std::cout << kVersion << "\n";
            return kOk;
        }
    }
    CommandLine line;
    const std::string wrong = ParseArguments(argc, argv, line);
    if (!wrong.empty()) {
        std::cerr << "skinpack: " << wrong << "\n" << kUsage;
        return kUsageError;
    }
    if (line.command == "build") return Build(line);
    if (line.command == "append") return Append(line);
    if (line.command == "inspect") return Inspect(line);
    if (line.command == "try") return Try(line);
    // Only "check" is left, because ParseArguments refuses names that are not in Shapes. A command
    // added to that table needs its own branch above, or it would run Check.
    return Check(line);
}
