#pragma once

#include <string>
#include <string_view>

/// Services of the device the game runs on: opening a link and ending the application.
namespace Device {
/// Asks the system to open `url` in the application that handles it (the browser, the
/// store). Only http, https and market links without spaces or control characters are
/// handed on; others are refused with a message on stderr. Writes an `openurl` event either
/// way (with `opened`). Without the system opener (headless runs, tests) the link is only
/// traced. Returns false when the link is refused; `opened`, when given, says whether the
/// system took the link.
bool OpenUrl(std::string_view url, bool* opened = nullptr);
/// Puts `text` on the clipboard the player pastes from (a headless run keeps one of its own);
/// false when it could not, or when no engine runs.
bool CopyText(const std::string& text);
/// Ends the application: writes a `quit` event and asks the current engine to leave its frame
/// loop after this frame. Everything the game keeps is already on disk.
void Quit();
/// Lets `OpenUrl` hand links to the desktop (SDL's URL opener); off by default.
void UseSystemUrlOpener(bool on);
/// Whether `url` is a link `OpenUrl` would hand on.
bool IsOpenableUrl(std::string_view url);
}  // namespace Device
