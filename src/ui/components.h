#pragma once
// The game's UI components that screen layouts may name (<ScoreUI .../>, <ImageText .../>,
// <RollOverDip .../>, ...): their factories go into the layout reader's component registry.
namespace tc {

// The sprite lists of the game's fonts: ImageText's (a..z, 0..9, ".", £, $, €) and SpriteText's
// small one.
inline constexpr const char* kFontSprite = "font";
inline constexpr const char* kSmallFontSprite = "fontSmall";
// The digit set a ScoreUI of a layout uses unless it names another.
inline constexpr const char* kDigitsSprite = "digitsLarge";

// Registers every game UI component with platform::ui::ComponentRegistry (again is harmless).
void RegisterUiComponents();

}  // namespace tc
