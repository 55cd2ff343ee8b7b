#pragma once

#include <json/value.h>

class SkinConfig;
class TextCodec;

// The parsed configuration as the client holds it: one JSON object with the
// header, every global setting by its field name, the edge images and the lists of
// links, menus, game pictures and game buttons. Texts go through the codec.
Json::Value DescribeSkin(const SkinConfig& config, TextCodec& codec);
