#pragma once

namespace tolm::ComponentAccessibility {

// Makes the shared components read as what they are: the avatar and the provider logo as pictures, the
// state pill as text, the launch splash as one element with its skip action. Called by their constructors;
// the first call installs it.
void install();

} // namespace tolm::ComponentAccessibility
