/*
 * Keeps each template in its own heap allocation, so a returned reference stays valid while other
 * names are registered.
 */
#include "platform/Template.h"

const Template& TemplateRegistry::Register(Template t) {
    auto owned = std::make_unique<Template>(std::move(t));
    const Template& ref = *owned;
    // Replacing a name destroys its old template, ending references to that one.
    templates[ref.name] = std::move(owned);
    return ref;
}

const Template* TemplateRegistry::Find(std::string_view name) const {
    auto it = templates.find(name);
    return it == templates.end() ? nullptr : it->second.get();
}
