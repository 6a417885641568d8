/*
 * Says which glyph a row shows as a plain value: a variant holds exactly one alternative, together
 * with the data that glyph depends on. Equality is defaulted on each alternative and on the whole,
 * so two icons are equal when they hold the same alternative with equal data. The hash visits the
 * same variant and mixes in which alternative it found, so it rests on the same parts as the
 * comparison.
 */
#pragma once

#include "models/IssueStatus.h"
#include "models/IssueType.h"
#include "models/JiraUser.h"
#include "models/OptionalHash.h"
#include "models/PriorityLevel.h"
#include "models/Project.h"

#include <QHashFunctions>
#include <QString>

#include <optional>
#include <type_traits>
#include <variant>

// The glyph drawn before the title of a picker or palette row.
struct OptionIcon
{
    struct Status
    {
        IssueStatus status;
        bool operator==(const Status &) const = default;
    };
    struct Priority
    {
        PriorityLevel level = PriorityLevel::none;
        bool operator==(const Priority &) const = default;
    };
    // The avatar of a user; nobody for the unassigned row.
    struct User
    {
        std::optional<JiraUser> user;
        bool operator==(const User &) const = default;
    };
    // The label's coloured dot.
    struct Label
    {
        QString label;
        bool operator==(const Label &) const = default;
    };
    struct Type
    {
        IssueType type;
        bool operator==(const Type &) const = default;
    };
    // Inside OptionIcon this name hides the model's Project, hence the leading :: on the member
    // below.
    struct Project
    {
        ::Project project;
        bool operator==(const Project &) const = default;
    };
    // A named system symbol.
    struct Symbol
    {
        QString name;
        bool operator==(const Symbol &) const = default;
    };
    struct None
    {
        bool operator==(const None &) const = default;
    };

    // None is given explicitly because a variant otherwise starts as its first alternative, which
    // here is Status.
    std::variant<Status, Priority, User, Label, Type, Project, Symbol, None> glyph = None{};

    bool operator==(const OptionIcon &) const = default;
};

inline size_t qHash(const OptionIcon &icon, size_t seed = 0)
{
    // The branches are discarded at compile time, so each alternative needs only the member its
    // own branch reads.
    const auto hashOf = [seed](const auto &glyph) -> size_t {
        using Glyph = std::decay_t<decltype(glyph)>;
        if constexpr (std::is_same_v<Glyph, OptionIcon::Status>)
            return qHash(glyph.status, seed);
        else if constexpr (std::is_same_v<Glyph, OptionIcon::Priority>)
            return qHash(glyph.level, seed);
        else if constexpr (std::is_same_v<Glyph, OptionIcon::User>)
            return qHash(glyph.user, seed);
        else if constexpr (std::is_same_v<Glyph, OptionIcon::Label>)
            return qHash(glyph.label, seed);
        else if constexpr (std::is_same_v<Glyph, OptionIcon::Type>)
            return qHash(glyph.type, seed);
        else if constexpr (std::is_same_v<Glyph, OptionIcon::Project>)
            return qHash(glyph.project, seed);
        else if constexpr (std::is_same_v<Glyph, OptionIcon::Symbol>)
            return qHash(glyph.name, seed);
        else
            return seed;
    };
    // The index keeps alternatives with the same payload apart: a Label and a Symbol both holding
    // "bug" hash the same text, but with index 3 and 6.
    return qHashMulti(seed, icon.glyph.index(), std::visit(hashOf, icon.glyph));
}
