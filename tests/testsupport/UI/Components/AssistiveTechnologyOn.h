#pragma once

namespace tolm::testing {

// Marks assistive technology active for as long as it lives, as a platform does once a screen reader
// connects, and inactive again after. Qt sets that mark only from a platform's own accessibility bridge and
// the offscreen platform has none, so this sets it on the platform's accessibility object directly.
class AssistiveTechnologyOn final {
public:
    AssistiveTechnologyOn();
    ~AssistiveTechnologyOn();
    AssistiveTechnologyOn(const AssistiveTechnologyOn&) = delete;
    AssistiveTechnologyOn& operator=(const AssistiveTechnologyOn&) = delete;

private:
    void mark(bool active);

    void* m_platformAccessibility = nullptr;
};

} // namespace tolm::testing
