/*
 * Runs two checkers over one skin and merges their findings. The skin is opened, its ini text
 * loaded and then parsed; ConfigLinter's results come first and SkinChecker's are appended, for
 * faults and warnings alike. Only a failure to open or load gives false.
 */
#include "tools/skinpack/SkinReview.h"

#include "tools/skinpack/ClientSkin.h"
#include "tools/skinpack/ConfigLinter.h"
#include "tools/skinpack/SkinChecker.h"
#include "tools/skinpack/TextCodec.h"

bool ReviewSkin(const std::string& path, SkinReview& review, std::string& error) {
    ClientSkin skin;
    if (!skin.Open(path) || !skin.LoadIni()) {
        error = skin.Error();
        return false;
    }
    // A failed parse does not end the review: both checkers are told of it and still report what
    // they can.
    const bool parsed = skin.Parse();
    // A UTF-16 file is named once; every other fault would only follow from it.
    if (LooksLikeUtf16(skin.IniText())) {
        review.faults = {kUtf16Fault};
        return true;
    }
    const std::string parseFault = parsed ? "" : skin.Error();
    TextCodec codec;
    ConfigLinter linter(skin.Config(), skin.Keys(), codec);
    review.faults = linter.Lint(skin.IniText(), parsed);
    SkinChecker checker(skin.Config(), skin.Decoder());
    // Must come before Check, which names a cut text by its line.
    checker.SetKeyLines(IniKeyLines(ScanIniLines(skin.IniText())));
    const std::vector<std::string> more = checker.Check(parseFault);
    review.faults.insert(review.faults.end(), more.begin(), more.end());
    review.warnings = linter.Warnings();
    const std::vector<std::string> keyWarnings = checker.Warnings();
    review.warnings.insert(review.warnings.end(), keyWarnings.begin(), keyWarnings.end());
    return true;
}
