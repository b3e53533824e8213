#pragma once
#include "runtime/EnumText.h"

namespace rt {

enum class NodeKind { Clip, Button, Text, Shape, Bitmap };

// The kinds as the library and the automation's answers write them.
inline constexpr EnumText<NodeKind> kNodeKindNames[] = {{"clip", NodeKind::Clip},
                                                        {"button", NodeKind::Button},
                                                        {"text", NodeKind::Text},
                                                        {"shape", NodeKind::Shape},
                                                        {"bitmap", NodeKind::Bitmap}};

const char* nodeKindName(NodeKind kind);

}  // namespace rt
