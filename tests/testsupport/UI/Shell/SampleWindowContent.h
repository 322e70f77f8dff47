#pragma once

namespace tolm {

class FakeShellModel;
class FakeShellPages;

// One signed-in account shown the same way by every part of the window: the rail's badge counts the
// decisions that the sessions page and home list, the lid-closed page, home card and menus agree on whether
// the Mac is kept awake, and the profile, settings and setup name the same Mac.
namespace SampleWindowContent {

enum class Amount {
    // A few sessions, one waiting decision, a few folders.
    few,
    // 30 sessions, 12 waiting decisions, 16 folders, 30 chats and long names, for the smallest window.
    many,
};

void fill(FakeShellModel& model, FakeShellPages& pages, Amount amount);

// After a picture or a test changed the sessions page's sessions and decisions, the lid-closed page's state
// or this Mac's link, makes the parts that repeat them say the same: the rail's badge, the home overview, the
// sessions page and the menus.
void agree(FakeShellModel& model, FakeShellPages& pages);

} // namespace SampleWindowContent

} // namespace tolm
