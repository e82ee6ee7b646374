// Text descriptions of scene objects and their components, for the console's inspect command:
// QA sees the state a player would see (texts, colours, fills, transforms, colliders, sounds).
#pragma once

#include <string>
#include <string_view>

#include "platform/object.h"

namespace headless {

// A class's name from its mangled name (typeid's), as the C++ ABI's demangler gives it for the
// classes components are; any other form comes back as it is.
std::string ClassName(std::string_view mangled);
// The component's class name and its state on one line.
std::string DescribeComponent(const Component& component);
// The object (path, active flags, tag, layer, transform) and then each component, a line each.
std::string DescribeObject(const GameObject& object);

}  // namespace headless
