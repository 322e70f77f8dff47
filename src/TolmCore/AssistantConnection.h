#pragma once

namespace tolm {

// The phase of the assistant socket's connection.
enum class AssistantConnection { closed, connecting, connected, reconnecting, offline };

} // namespace tolm
