#include "core/Json.h"
#include "ui/workspace/WorkspaceLayout.h"

#include <algorithm>

namespace corvane
{
namespace
{
using Kind = WorkspaceNode::Kind;

constexpr int formatVersion = 1;
constexpr int ratioDecimals = 15;
constexpr std::size_t maxTextBytes = 262'144;
constexpr int maxNesting = 64;
constexpr int maxNodes = 31;

enum class Presence
{
    required,
    optional, ///< Always written, but older texts lack it.
    whenTrue
};

struct Flag
{
    const char* key;
    bool WorkspaceVariant::*member;
    Presence presence;
};

constexpr Flag flags[] {
    { "keyboardExpanded", &WorkspaceVariant::keyboardExpanded, Presence::required },
    { "mixerVisible", &WorkspaceVariant::mixerVisible, Presence::required },
    { "compactMixer", &WorkspaceVariant::compactMixer, Presence::optional },
    { "voiceTuner", &WorkspaceVariant::voiceTuner, Presence::optional },
    { "instrumentTuner", &WorkspaceVariant::instrumentTuner, Presence::optional },
    { "metronomeAutoHeight", &WorkspaceVariant::metronomeAutoHeight, Presence::optional },
    { "studio", &WorkspaceVariant::studio, Presence::whenTrue },
    { "airCompact", &WorkspaceVariant::airCompact, Presence::whenTrue },
    { "windowsStudio", &WorkspaceVariant::windowsStudio, Presence::whenTrue },
};

juce::var arrayOf (const auto& items, auto convert)
{
    juce::Array<juce::var> array;

    for (const auto& item : items)
        array.add (convert (item));

    return array;
}

juce::var nodeToJson (const WorkspaceNode& node)
{
    if (node.kind == Kind::panel)
        return makeJsonObject ({ { "kind", "panel" }, { "id", panelIdentifier (node.panel) } });

    const auto children = arrayOf (node.children, nodeToJson);

    if (node.kind == Kind::tabs)
        return makeJsonObject (
            { { "kind", "tabs" }, { "children", children }, { "active", panelIdentifier (node.active) } });

    auto split = makeJsonObject (
        { { "kind", "split" }, { "children", children }, { "vertical", node.vertical }, { "ratio", node.ratio } });

    if (node.dock != 0)
        split.getDynamicObject()->setProperty ("dock", node.dock);

    return split;
}

juce::var variantToJson (const WorkspaceVariant& variant)
{
    auto json = makeJsonObject (
        { { "root", nodeToJson (variant.root) }, { "visible", arrayOf (variant.visible.values, std::identity()) } });

    for (const auto& flag : flags)
        if (variant.*flag.member || flag.presence != Presence::whenTrue)
            json.getDynamicObject()->setProperty (flag.key, variant.*flag.member);

    return json;
}

juce::var profileToJson (const WorkspaceProfile& profile)
{
    return makeJsonObject ({ { "name", profile.name },
                             { "compact", variantToJson (profile.compact) },
                             { "wide", variantToJson (profile.wide) } });
}

//==============================================================================
// The readers check types and bound the work; shapes and ranges are left to `WorkspaceVariant::isValid`.
// Asking anything but an object for a member gives void, which every required member refuses.

juce::String textOf (const juce::var& value)
{
    return value.isString() ? value.toString() : juce::String();
}

bool readPanel (const juce::var& value, WorkspacePanel& panel)
{
    const auto found = panelFromName (textOf (value));
    panel = found.value_or (panel);
    return found.has_value();
}

bool readSplit (const juce::var& json, WorkspaceNode& node)
{
    const auto &vertical = json["vertical"], &ratio = json["ratio"], &dock = json["dock"];

    if (! vertical.isBool() || ! (ratio.isDouble() || ratio.isInt()) || ! (dock.isVoid() || dock.isInt()))
        return false;

    node.vertical = vertical;
    node.ratio = ratio;
    node.dock = dock;
    return true;
}

bool nodeFromJson (const juce::var& json, WorkspaceNode& node, int depth, int& count)
{
    if (depth > WorkspaceNode::maxDepth || ++count > maxNodes)
        return false;

    const auto kind = textOf (json["kind"]);

    if (kind == "panel")
        return readPanel (json["id"], node.panel);

    const auto* children = json["children"].getArray();

    if (children == nullptr || (kind != "split" && kind != "tabs"))
        return false;

    for (const auto& child : *children)
        if (! nodeFromJson (child, node.children.emplace_back(), depth + 1, count))
            return false;

    node.kind = kind == "split" ? Kind::split : Kind::tabs;
    return node.kind == Kind::split ? readSplit (json, node) : readPanel (json["active"], node.active);
}

bool variantFromJson (const juce::var& json, WorkspaceVariant& variant)
{
    const auto* visible = json["visible"].getArray();

    if (visible == nullptr || visible->size() != (int) allWorkspacePanels.size()
        || ! std::ranges::all_of (*visible, &juce::var::isBool))
        return false;

    std::ranges::copy (*visible, variant.visible.values.begin());

    for (const auto& flag : flags)
    {
        const auto& value = json[flag.key];

        if (value.isBool())
            variant.*flag.member = value;
        else if (! value.isVoid() || flag.presence == Presence::required)
            return false;
    }

    int count = 0;
    return nodeFromJson (json["root"], variant.root, 0, count) && variant.isValid();
}
} // namespace

juce::String WorkspaceLayout::toJson() const
{
    const auto json = makeJsonObject (
        { { "version", formatVersion }, { "selected", selected }, { "profiles", arrayOf (profiles, profileToJson) } });
    return toSpacedJson (json, ratioDecimals);
}

bool WorkspaceLayout::parse (const juce::String& text)
{
    juce::var json;

    if (text.getNumBytesAsUTF8() > maxTextBytes || ! parseJsonObject (text, json, maxNesting))
        return false;

    const auto &version = json["version"], &index = json["selected"], &entries = json["profiles"];

    if (! version.isInt() || (int) version != formatVersion || ! entries.isArray() || ! index.isInt()
        || ! juce::isPositiveAndBelow ((int) index, entries.size()))
        return false;

    WorkspaceLayout parsed;
    parsed.profiles.clear();

    for (const auto& entry : *entries.getArray())
    {
        WorkspaceProfile profile { textOf (entry["name"]) };

        if (! variantFromJson (entry["compact"], profile.compact) || ! variantFromJson (entry["wide"], profile.wide)
            || ! parsed.append (std::move (profile)))
            return false;
    }

    parsed.selected = index;
    *this = std::move (parsed);
    return true;
}
} // namespace corvane
