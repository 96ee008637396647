#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

class GameObject;

/// A stored scene object: a recipe that fills a fresh root object (already named after the
/// template) with components and children. Copying a template runs its recipe.
struct Template {
    std::string name;
    std::function<void(GameObject& root)> recipe;
};

/// Templates found by resource name ("Box_0", "UIScreens/MenuScreen", ...).
class TemplateRegistry {
public:
    /// Registers or replaces the template under its name; returns the stored template.
    const Template& Register(Template t);
    /// The template of that name, or null.
    const Template* Find(std::string_view name) const;
    std::size_t Size() const { return templates.size(); }

private:
    std::map<std::string, std::unique_ptr<Template>, std::less<>> templates;
};
