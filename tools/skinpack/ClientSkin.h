#pragma once

#include <string>

#include "base/PngDecoder.h"
#include "skin/SkinConfig.h"
#include "tools/skinpack/KeyRecorder.h"
#include "tools/skinpack/MessageCollector.h"

// A skin read the way the client reads its own, keeping the message the client
// would show for the step that failed.
class ClientSkin {
public:
    ClientSkin() : m_config(m_messages, m_decoder) { m_config.SetKeyObserver(&m_keys); }
    ClientSkin(const ClientSkin&) = delete;
    ClientSkin& operator=(const ClientSkin&) = delete;

    // The package of a skinned executable (PE32 or ELF), of a bare package file or
    // of a skin folder (packed to a temporary file first).
    bool Open(const std::string& path);
    // "config/cg.txt" loaded as the INI document; its bytes are kept for IniText.
    bool LoadIni();
    // The configuration parsed; linkCount below 1, on which the client ends
    // silently, gets a message naming the cause. A section count no skin comes
    // near is refused before parsing: the client would build every entry.
    bool Parse();
    // Every start-up step: open, LoadIni, Parse, then the launcher background,
    // which must decode.
    bool ReadAsClient(const std::string& path);

    SkinConfig& Config() { return m_config; }
    const PictureDecoder& Decoder() const { return m_decoder; }
    // The keys the client asked for while parsing.
    const KeyRecorder& Keys() const { return m_keys; }
    const std::string& IniText() const { return m_iniText; }
    // The client's message for the failed step, or the tool's own where it has none.
    const std::string& Error() const { return m_error; }

private:
    bool OpenFolder(const std::string& folder);
    bool CountsAreSane();
    bool Fail(const std::string& fallback);

    MessageCollector m_messages;
    KeyRecorder m_keys;
    std::string m_iniText;
    PngDecoder m_decoder;
    SkinConfig m_config;
    std::string m_error;
};

inline constexpr const char* kLinkCountFault = "linkCount is below 1: the client refuses this skin";
