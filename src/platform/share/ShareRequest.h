#pragma once

#include <string>
#include <vector>

/// What is handed to the phone's share sheet: a title, a text and files by path. It keeps
/// what it is given: title and text are replaced by each setting, files only accumulate.
class ShareRequest {
public:
    ShareRequest& SetTitle(std::string newTitle);
    ShareRequest& SetText(std::string newText);
    /// Adds a file by path, with no type given (the receiving app works it out).
    ShareRequest& AddFile(std::string path);

    /// Opens the share sheet of the current engine's share facility with everything the
    /// request holds; returns at once. False when the facility could not hand it over.
    bool Share() const;

    const std::string& Title() const { return title; }
    const std::string& Text() const { return text; }
    const std::vector<std::string>& Files() const { return files; }

private:
    std::string title;
    std::string text;
    std::vector<std::string> files;
};
