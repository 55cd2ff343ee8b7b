/*
 * Compares a skin's configuration with its package and with the sizes of the client's text fields,
 * and returns the findings as lines of text. Check gathers faults in m_faults: it decodes the
 * named pictures first, because the style sheet kept in m_style is the measure for the rectangle
 * and button checks after it. Those checks work on the parsed records, while the text and picCount
 * checks ask the configuration for the raw setting. Warnings is separate from this and builds its
 * own list, using the key lines to point at a place in the file.
 */
#include "tools/skinpack/SkinChecker.h"

#include <cstring>
#include <set>

#include "skin/SkinConfig.h"
#include "tools/skinpack/GlobalFields.h"
#include "tools/skinpack/KeyRecorder.h"

namespace {
constexpr const char* kGlobal = "global";
constexpr const char* kStyleSheet = "config/style.png";
constexpr std::size_t kGameHeaderCapacity = 64;  // SkinConfig's gameheader field
// The server switch panel's button is cut from the 18th game picture.
constexpr int kRequiredPictures = 18;
// A button shows its normal, pressed and hover pictures, stacked downwards.
constexpr int kButtonStates = 3;

// The public half of tools/demo-platform/demo-update-key.pem, whose private
// half is in the repository: anyone can sign an update for a skin trusting it.
constexpr const char* kDemoUpdateKey = "MCowBQYDK2VwAyEALwDOK4DE4wod/9ljt6RNh3x9tZqojBfM+epmjRLP2Y4=";

// The key's base64 body, whether the setting is a bare body or a PEM text
// with "\n" for its line breaks.
std::string KeyBody(const std::string& setting) {
    // Lines are gathered one at a time because one starting with five dashes, the PEM header or
    // footer, has to be dropped whole. A header, "AB", "CD" and a footer give "ABCD", the same as
    // the bare body "ABCD".
    std::string body, line;
    const auto endLine = [&] {
        if (line.compare(0, 5, "-----") != 0) body += line;
        line.clear();
    };
    for (std::size_t i = 0; i < setting.size(); ++i) {
        const char c = setting[i];
        if (c == '\\' && i + 1 < setting.size() && setting[i + 1] == 'n') {
            endLine();
            // Skips the "n" of the two-character "\n", which would otherwise become the first
            // letter of the next line.
            ++i;
        } else if (c == '\n' || c == '\r') {
            endLine();
        } else if (c != ' ' && c != '\t') {
            line += c;
        }
    }
    // The last line often has no line break after it; a bare body is added here alone.
    endLine();
    return body;
}

// GBK: a byte from 0x81 to 0xFE starts a two-byte character.
bool CutSplitsCharacter(const std::string& text, std::size_t kept) {
    // Walks from the start, because a second byte can look like a first one and a look at the cut
    // alone would not tell. For "A" and a two-byte character, i goes 0, 1, 3: keeping 2 bytes
    // splits the character, keeping 3 does not. The text must be longer than kept, which
    // CheckTextLength makes sure of.
    std::size_t i = 0;
    while (i < kept) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        i += (c >= 0x81 && c <= 0xFE) ? 2 : 1;
    }
    return i > kept;
}

// Links of these types have three pictures of their own in the package; CheckNamedPictures passes
// over the others.
bool IsLinkButton(int type) { return type >= 1 && type <= 3; }

std::string Numbered(const char* prefix, std::size_t number) { return prefix + std::to_string(number); }

std::string Rectangle(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height) {
    return "(x " + std::to_string(x) + ", y " + std::to_string(y) + ", " + std::to_string(width) + "x" +
           std::to_string(height) + ")";
}

std::string Size(const Picture& picture) {
    return std::to_string(picture.width) + "x" + std::to_string(picture.height);
}
}  // namespace

std::vector<std::string> SkinChecker::Check(const std::string& parseFault) {
    m_faults.clear();
    const bool parsed = parseFault.empty();
    // A parse fault does not end the check: pictures, text lengths and picCount are still
    // examined, so one run reports more than the first problem.
    if (!parsed) m_faults.push_back(parseFault);
    // Has to run before the rectangle and button checks, which do nothing without a valid m_style.
    CheckNamedPictures();
    CheckTextLengths();
    CheckPicCount();
    if (parsed) {
        CheckGamePicRectangles();
        CheckButtonStates();
        CheckPictureNumbers();
    }
    return m_faults;
}

std::vector<std::string> SkinChecker::Warnings() const {
    std::vector<std::string> warnings;
    // Reducing the setting to its body first lets the comparison match whether the key is written
    // bare or as PEM text.
    if (KeyBody(m_config.GetText(kGlobal, "updatePublicKey", "")) == kDemoUpdateKey) {
        warnings.push_back(
            "warning: [global] updatePublicKey is the demo platform's test key; its private half is public "
            "(tools/demo-platform/demo-update-key.pem), so anyone could sign an update this skin installs");
    }
    // The null default tells a missing key from a set one; a missing key leaves known true and
    // gives no warning.
    const char* engine = m_config.GetText(kGlobal, "webEngine", nullptr);
    bool known = true;
    if (engine) ParseWebEngine(engine, &known);
    if (!known) {
        const int line = m_keyLines.Find(kGlobal, "webEngine");
        // Find gives 0 when no line sets the key, and the message then goes without a file
        // position.
        warnings.push_back("warning: " + (line > 0 ? "config/cg.txt:" + std::to_string(line) + ": " : std::string()) +
                           "[global] webEngine: '" + engine +
                           "' is neither 'ie' nor 'edge': the Windows client uses the IE control");
    }
    return warnings;
}

// Missing, damaged and undecodable pictures; keeps the decoded style sheet for the
// rectangle checks.
void SkinChecker::CheckNamedPictures() {
    CheckPicture("config/main1.png", nullptr);
    CheckPicture(kStyleSheet, &m_style);
    CheckPicture("config/logo.png", nullptr);
    const std::vector<LinkEntry>& links = m_config.GetLinks();
    for (std::size_t n = 1; n <= links.size(); ++n) {
        if (!IsLinkButton(links[n - 1].type)) continue;
        for (const char* state : {"_n", "_d", "_o"}) {
            // The number is the link's position in the list, not a count of buttons: if link 3 is
            // the first with a button type, its pictures are still "3_n", "3_d" and "3_o".
            CheckPicture("config/" + std::to_string(n) + state + ".png", nullptr);
        }
    }
}

void SkinChecker::CheckPicture(const std::string& item, Picture* decoded) {
    std::vector<std::uint8_t> bytes;
    const SkinPackage::ReadStatus status = m_config.GetPackage().ReadItem(item, bytes);
    if (status == SkinPackage::ReadStatus::Missing) {
        m_faults.push_back("missing picture: " + item + " is named by the configuration but not in the package" +
                           OtherCaseHint(item));
        return;
    }
    Picture picture;
    // Damaged is tested first, so the bytes of a failed read never reach the decoder.
    if (status == SkinPackage::ReadStatus::Damaged || !m_decoder.Decode(bytes.data(), bytes.size(), picture)) {
        m_faults.push_back("picture does not decode: " + item);
        return;
    }
    // Reached only after a successful decode, so a faulty picture leaves the caller's one
    // untouched.
    if (decoded) *decoded = std::move(picture);
}

// Package names are case-sensitive, unlike the file systems skins are often made on.
std::string SkinChecker::OtherCaseHint(const std::string& item) {
    for (const std::string& name : m_config.GetPackage().ItemNames()) {
        // Finds "config/Logo.png" when "config/logo.png" was asked for. The first such name is
        // enough, and without one the empty result lets the caller append it unconditionally.
        if (name != item && LowerAscii(name) == LowerAscii(item)) {
            return " (" + name + " is there: the letter case must match)";
        }
    }
    return "";
}

void SkinChecker::CheckGamePicRectangles() {
    if (!m_style.IsValid()) return;  // already reported as a picture fault
    const std::vector<GamePicEntry>& pics = m_config.GetGamePics();
    for (std::size_t n = 1; n <= pics.size(); ++n) {
        const GamePicEntry& p = pics[n - 1];
        // Widened to 64 bits before adding, so large settings cannot overflow int. Touching the
        // edge is allowed: on a sheet 100 wide, x 90 with width 10 fits and width 11 does not.
        const bool inside = p.x >= 0 && p.y >= 0 && p.width > 0 && p.height > 0 &&
                            std::int64_t{p.x} + p.width <= m_style.width &&
                            std::int64_t{p.y} + p.height <= m_style.height;
        if (inside) continue;
        m_faults.push_back("[" + Numbered("gamePic", n) + "] rectangle " + Rectangle(p.x, p.y, p.width, p.height) +
                           " is not inside " + kStyleSheet + " (" + Size(m_style) + ")");
    }
}

// Button pictures hold three states stacked "interval" apart; the lower two must
// fit as well, or the pressed and hover looks come out transparent.
void SkinChecker::CheckButtonStates() {
    if (!m_style.IsValid()) return;
    const std::vector<GamePicEntry>& pics = m_config.GetGamePics();
    // Starts with the server panel's picture, which is checked even if no configured button uses
    // it. Being a set, it reports a picture shared by several buttons once.
    std::set<int> buttonPictures{kRequiredPictures};
    for (const GameButtonEntry& button : m_config.GetGameButtons()) buttonPictures.insert(button.image);
    for (const int image : buttonPictures) {
        // Numbers without a picture are passed over here; CheckPictureNumbers and CheckPicCount
        // report them.
        if (image < 1 || static_cast<std::size_t>(image) > pics.size()) continue;
        const GamePicEntry& p = pics[static_cast<std::size_t>(image) - 1];
        // Three heights with two gaps between them: y 100, height 20 and interval 5 give 100 + 60
        // + 10 = 170, so the sheet must be at least 170 high.
        const std::int64_t bottom = std::int64_t{p.y} + kButtonStates * std::int64_t{p.height} +
                                    (kButtonStates - 1) * std::int64_t{p.interval};
        // A height of 0 or less has already been reported by the rectangle check.
        if (p.height <= 0 || bottom <= m_style.height) continue;
        m_faults.push_back("[" + Numbered("gamePic", static_cast<std::size_t>(image)) +
                           "] is a button picture: its " + std::to_string(kButtonStates) +
                           " stacked states reach y " + std::to_string(bottom) + ", below " + kStyleSheet +
                           " (" + Size(m_style) + ")");
    }
}

void SkinChecker::CheckPictureNumbers() {
    const int count = static_cast<int>(m_config.GetGamePics().size());
    const auto check = [this, count](const std::string& where, int image) {
        // Picture numbers start at 1, so 0 is a fault as well and does not pass as "no picture".
        if (image >= 1 && image <= count) return;
        m_faults.push_back(where + " = " + std::to_string(image) + " names no picture (picCount is " +
                           std::to_string(count) + ")");
    };
    const std::vector<int>& edges = m_config.GetEdgeImages();
    for (std::size_t n = 1; n <= edges.size(); ++n) check("[global] " + Numbered("edgeImage", n), edges[n - 1]);
    const std::vector<GameButtonEntry>& buttons = m_config.GetGameButtons();
    for (std::size_t n = 1; n <= buttons.size(); ++n) {
        check("[" + Numbered("gamebutton", n) + "] image", buttons[n - 1].image);
    }
}

void SkinChecker::CheckPicCount() {
    // Reads the setting itself, as this check also runs after a failed parse. A missing picCount
    // counts as 0 and is a fault.
    const int count = m_config.GetInt(kGlobal, "picCount", 0);
    if (count >= kRequiredPictures) return;
    m_faults.push_back("picCount is " + std::to_string(count) + ": at least " + std::to_string(kRequiredPictures) +
                       " pictures are needed (the server panel's button uses [gamePic18])");
}

void SkinChecker::CheckTextLengths() {
    // Checked by itself because the list from GlobalTexts does not contain it.
    CheckTextLength(kGlobal, "gameheader", kGameHeaderCapacity);
    for (const TextField& field : GlobalTexts(m_config.GetGlobals())) {
        CheckTextLength(kGlobal, field.key, field.capacity);
    }
    for (std::size_t n = 1; n <= m_config.GetLinks().size(); ++n) {
        // sizeof on the member needs no entry and follows the field if its size changes.
        CheckTextLength(Numbered("link", n), "url", sizeof LinkEntry::url);
    }
    for (std::size_t n = 1; n <= m_config.GetMenus().size(); ++n) {
        CheckTextLength(Numbered("menu", n), "title", sizeof MenuEntry::title);
    }
    for (std::size_t n = 1; n <= m_config.GetGameButtons().size(); ++n) {
        const std::string section = Numbered("gamebutton", n);
        CheckTextLength(section, "title", sizeof GameButtonEntry::title);
        CheckTextLength(section, "url", sizeof GameButtonEntry::url);
        CheckTextLength(section, "tips", sizeof GameButtonEntry::tips);
    }
}

void SkinChecker::CheckTextLength(const std::string& section, const char* key, std::size_t capacity) {
    // Measures the text as configured; the parsed field could not show what was cut off.
    const std::string value = m_config.GetText(section.c_str(), key, "");
    // One byte goes to the terminator: a field of 64 keeps 63, so a value of 63 bytes passes and
    // one of 64 is a fault.
    const std::size_t kept = capacity - 1;
    if (value.size() <= kept) return;
    const int line = m_keyLines.Find(section, key);
    std::string fault = line > 0 ? "config/cg.txt:" + std::to_string(line) + ": " : std::string();
    fault += "[" + section + "] " + key + ": " + std::to_string(value.size()) + " bytes long; its field of " +
             std::to_string(capacity) + " bytes keeps " + std::to_string(kept) + ": the client cuts it";
    if (CutSplitsCharacter(value, kept)) {
        // Shows the kept bytes converted to UTF-8, so the skin's maker sees how the cut text ends.
        fault += ", in the middle of a character: it shows '" + m_codec.ToUtf8(value.substr(0, kept)) + "'";
    }
    m_faults.push_back(fault);
}
