// skinpack: builds, appends, inspects and checks skin packages of the client.
#include <json/writer.h>

#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "tools/skinpack/ClientSkin.h"
#include "tools/skinpack/ExecutableAppender.h"
#include "tools/skinpack/PackageBuilder.h"
#include "tools/skinpack/SkinChecker.h"
#include "tools/skinpack/SkinInspector.h"
#include "tools/skinpack/TextCodec.h"

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsageError = 2;

constexpr const char* kUsage =
    "usage:\n"
    "  skinpack build DIR -o FILE.zip         pack a skin folder into a package\n"
    "  skinpack append EXE PACKAGE -o OUT     append a package to a client executable\n"
    "  skinpack inspect FILE|DIR              print the configuration the client reads, as JSON\n"
    "  skinpack check FILE|DIR                list the skin's faults (exit 1 when there are any)\n"
    "                                         and warnings (on standard error)\n"
    "FILE is a skinned executable (PE32 or ELF) or a package; DIR is a skin folder\n"
    "holding config/cg.txt and the pictures.\n";

struct CommandLine {
    std::string command;
    std::vector<std::string> operands;
    std::string output;  // the -o value, empty when not given
};

std::optional<CommandLine> ParseArguments(int argc, char** argv) {
    if (argc < 2) return std::nullopt;
    CommandLine line;
    line.command = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "-o") {
            if (i + 1 >= argc || !line.output.empty()) return std::nullopt;
            line.output = argv[++i];
        } else if (argument.size() > 1 && argument[0] == '-') {
            return std::nullopt;
        } else {
            line.operands.push_back(argument);
        }
    }
    return line;
}

// Each command takes a fixed number of operands and either needs -o or refuses it.
bool WellFormed(const CommandLine& line) {
    struct Shape { const char* command; std::size_t operands; bool output; };
    const Shape shapes[] = {{"build", 1, true}, {"append", 2, true}, {"inspect", 1, false}, {"check", 1, false}};
    for (const Shape& shape : shapes) {
        if (line.command == shape.command) {
            return line.operands.size() == shape.operands && line.output.empty() != shape.output;
        }
    }
    return false;
}

int Fail(const std::string& message) {
    std::cerr << "skinpack: " << message << "\n";
    return kFailed;
}

int Build(const CommandLine& line) {
    std::string error;
    return BuildPackage(line.operands[0], line.output, error) ? kOk : Fail(error);
}

int Append(const CommandLine& line) {
    std::string error;
    return AppendPackage(line.operands[0], line.operands[1], line.output, error) ? kOk : Fail(error);
}

int Inspect(const CommandLine& line) {
    ClientSkin skin;
    if (!skin.ReadAsClient(line.operands[0])) return Fail(skin.Error());
    TextCodec codec;
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "  ";
    writer["emitUTF8"] = true;
    std::cout << Json::writeString(writer, DescribeSkin(skin.Config(), codec)) << "\n";
    return kOk;
}

int Check(const CommandLine& line) {
    ClientSkin skin;
    if (!skin.Open(line.operands[0]) || !skin.LoadIni()) return Fail(skin.Error());
    const std::string parseFault = skin.Parse() ? "" : skin.Error();
    SkinChecker checker(skin.Config(), skin.Decoder());
    const std::vector<std::string> faults = checker.Check(parseFault);
    for (const std::string& fault : faults) std::cout << fault << "\n";
    // Warnings do not fail the check: the demo skin rightly trusts the demo key.
    for (const std::string& warning : checker.Warnings()) std::cerr << warning << "\n";
    return faults.empty() ? kOk : kFailed;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << kUsage;
        return kOk;
    }
    const std::optional<CommandLine> line = ParseArguments(argc, argv);
    if (!line || !WellFormed(*line)) {
        std::cerr << kUsage;
        return kUsageError;
    }
    if (line->command == "build") return Build(*line);
    if (line->command == "append") return Append(*line);
    if (line->command == "inspect") return Inspect(*line);
    return Check(*line);
}
