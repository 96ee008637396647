#pragma once

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/TypeName.h"

/// An ordered list of handlers, each an operation bound to an object. Two handlers are the
/// same when object and operation are. Adding or removing puts a new list in place of the old
/// one, so a raise under way keeps calling the list it took when it began.
template <class... Args>
class HandlerList {
public:
    template <class T>
    void Add(T* object, void (T::*operation)(Args...)) {
        auto next = std::make_shared<std::vector<Entry>>(list ? *list : std::vector<Entry>{});
        next->push_back(Entry{Key::Of(object, operation),
                              [object, operation](Args... args) { (object->*operation)(args...); }});
        list = std::move(next);
    }

    /// Takes out the most recently added equal handler; does nothing when there is none.
    template <class T>
    void Remove(T* object, void (T::*operation)(Args...)) {
        if (!list) return;
        const Key key = Key::Of(object, operation);
        for (auto i = list->size(); i-- > 0;) {
            if ((*list)[i].key == key) {
                auto next = std::make_shared<std::vector<Entry>>(*list);
                next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
                list = std::move(next);
                return;
            }
        }
    }

    /// Calls every handler of the current list in the order of adding.
    void Raise(Args... args) const {
        const std::shared_ptr<const std::vector<Entry>> taken = list;
        if (!taken) return;
        for (const Entry& e : *taken) e.call(args...);
    }

    std::size_t Count() const { return list ? list->size() : 0; }

    /// The type of each handler's object, in the order of adding (for messages).
    std::vector<std::string> HolderTypes() const {
        std::vector<std::string> types;
        if (list) {
            for (const Entry& e : *list) types.push_back(TypeName(e.key.type.name()));
        }
        return types;
    }

    /// Called by the list's owner when the engine shuts down: every component has been
    /// disabled by then and should have removed its handlers. A debug build names on stderr
    /// each one still here; returns how many there are.
    std::size_t ReportForgotten(std::string_view listName) const {
#ifndef NDEBUG
        for (const std::string& type : HolderTypes()) {
            std::fprintf(stderr,
                         "corvella: %.*s still has a handler of %s when the engine shuts down; "
                         "remove it in %s::OnDisable, as it was added in OnEnable\n",
                         static_cast<int>(listName.size()), listName.data(), type.c_str(), type.c_str());
        }
#else
        (void)listName;
#endif
        return Count();
    }

private:
    struct Key {
        const void* object = nullptr;
        std::type_index type = std::type_index(typeid(void));
        unsigned char operation[sizeof(void(Key::*)())] = {};

        template <class T>
        static Key Of(T* object, void (T::*op)(Args...)) {
            static_assert(sizeof(op) <= sizeof(Key::operation), "operation pointer too large");
            Key k;
            k.object = object;
            k.type = std::type_index(typeid(T));
            std::memcpy(k.operation, &op, sizeof(op));
            return k;
        }
        bool operator==(const Key& o) const {
            return object == o.object && type == o.type &&
                   std::memcmp(operation, o.operation, sizeof(operation)) == 0;
        }
    };
    struct Entry {
        Key key;
        std::function<void(Args...)> call;
    };
    std::shared_ptr<const std::vector<Entry>> list;
};
