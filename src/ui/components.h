#pragma once
// The game's UI components that screen layouts may name (<ScoreUI .../>, <ImageText .../>,
// <RollOverDip .../>, ...): their factories go into the layout reader's component registry.
namespace tc {

// Registers every game UI component with platform::ui::ComponentRegistry (again is harmless).
void RegisterUiComponents();

}  // namespace tc
