#pragma once

// Told of every key the configuration is asked for, so a tool can learn which
// keys the client reads from the client's own parsing instead of a second list.
class SkinKeyObserver {
public:
    virtual ~SkinKeyObserver() = default;
    virtual void OnKeyRead(const char* section, const char* key, bool number) = 0;
};
