#pragma once

// The process-wide registry of node types: a type name (the tag a graph
// file uses for a node) to the factory that builds a node of that type. The
// built-in types register at world start-up, script classes whenever scripts
// register them; a later registration under a name replaces the earlier one.
// Scripts may register while a space loads on the loading thread, so the
// registry is guarded by a reader-writer lock.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "visual_scripts_system/nodes/base_node.h"

namespace vs {

struct Category {
    std::string_view name;
    uint32_t colour;
    std::string_view shortName;
    int32_t flag;
};

namespace categories {
extern const Category python;
extern const Category integers;
extern const Category variable;
extern const Category event;
extern const Category fx;
extern const Category logPrint;
extern const Category strings;
extern const Category weather;
extern const Category flow;
} // namespace categories

class NodesRegistrator {
public:
    using Factory = std::function<std::unique_ptr<BaseNode>()>;

    struct NodeType {
        Factory factory;
        const Category* category = nullptr;
    };

    // Stores under `name` a factory that builds a T from copies of `args`.
    template <class T, class... Args>
    static void registerType(const Category& category, std::string_view name, Args... args)
    {
        registerFactory(category, name,
                        [args...]() -> std::unique_ptr<BaseNode> { return std::make_unique<T>(args...); });
    }
    static void registerFactory(const Category& category, std::string_view name, Factory factory);

    // A new node of the type registered under `name`, or null.
    static std::unique_ptr<BaseNode> create(std::string_view name);
    // The category registered under `name`, or null.
    static const Category* categoryOf(std::string_view name);
};

// Registers the built-in node types; the world's start-up calls it once.
void init();

} // namespace vs
