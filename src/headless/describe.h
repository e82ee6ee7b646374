// Text descriptions of scene objects and their components, for the console's inspect command:
// QA sees the state a player would see (texts, colours, fills, transforms, colliders, sounds).
#pragma once

#include <string>

#include "platform/object.h"

namespace headless {

// The component's class name and its state on one line.
std::string DescribeComponent(const Component& component);
// The object (path, active flags, tag, layer, transform) and then each component, a line each.
std::string DescribeObject(const GameObject& object);

}  // namespace headless
