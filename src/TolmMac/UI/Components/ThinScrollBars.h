#pragma once

class QAbstractScrollArea;

namespace tolm::ThinScrollBars {

// Gives the area's scroll bars a slim, rounded handle in the theme's line colour, without arrows or track.
void apply(QAbstractScrollArea* area);

} // namespace tolm::ThinScrollBars
