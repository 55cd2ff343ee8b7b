#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Picture.h"
#include "tools/skinpack/IniLine.h"
#include "tools/skinpack/TextCodec.h"

class SkinConfig;

// The faults a skin author wants to hear about before shipping: pictures the
// configuration names but the package lacks or cannot decode, game pictures
// outside "config/style.png", picture numbers that name no picture, too few
// pictures, texts the client cuts to fit their fields, and linkCount below 1.
// One line of text per fault; none for a clean skin.
class SkinChecker {
public:
    SkinChecker(SkinConfig& config, const PictureDecoder& decoder) : m_config(config), m_decoder(decoder) {}

    // parseFault: why the configuration was not parsed, empty when it was. Without
    // parsing the lists stay empty and only the rest is checked.
    std::vector<std::string> Check(const std::string& parseFault);
    // The lines of config/cg.txt, so that a text the client cuts is named by its line.
    void SetKeyLines(const IniKeyLines& lines) { m_keyLines = lines; }
    // What is allowed but must not ship: an update key whose private half is
    // public (the demo platform's test key), a webEngine that names no engine.
    // One line each.
    std::vector<std::string> Warnings() const;

private:
    void CheckNamedPictures();
    void CheckPicture(const std::string& item, Picture* decoded);
    void CheckGamePicRectangles();
    void CheckButtonStates();
    void CheckPictureNumbers();
    void CheckPicCount();
    void CheckTextLengths();
    void CheckTextLength(const std::string& section, const char* key, std::size_t capacity);
    std::string OtherCaseHint(const std::string& item);

    SkinConfig& m_config;
    const PictureDecoder& m_decoder;
    TextCodec m_codec;
    IniKeyLines m_keyLines;
    Picture m_style;
    std::vector<std::string> m_faults;
};
