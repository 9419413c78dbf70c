#pragma once

#include <QDBusMessage>
#include <QVariantList>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "BatchReads.h"
#include "BusPath.h"

namespace cad {
class Entity;
}

namespace cadhost {

class Document;
class Documents;
class HostActions;

// One call as its handler sees it: the arguments, which already match the
// row's signature, and the object it was made on, already resolved.
struct MethodCall {
    const QVariantList& arguments;
    Documents& documents;
    HostActions& actions;
    // Answers a further call the way every call is answered (for ReadItems).
    const AnswerCall& answer;
    Document* document = nullptr;   // for every object but the application
    cad::Entity* entity = nullptr;  // for an entity

    [[nodiscard]] QVariant argument(int index) const { return arguments.value(index); }
};

// The function that answers one method: the reply's arguments, or a BusError
// thrown. A row must name one: a row without it, or with nullptr, does not
// compile.
class MethodHandler {
public:
    using Function = QVariantList (*)(const MethodCall& call);

    constexpr MethodHandler(Function function) : mFunction(function) {}
    MethodHandler() = delete;
    MethodHandler(std::nullptr_t) = delete;

    QVariantList operator()(const MethodCall& call) const { return mFunction(call); }

private:
    Function mFunction;
};

// One method of the automation contract: the kind of object that answers it,
// its name, the D-Bus signatures and argument names for introspection, and the
// function that answers it.
struct Method {
    BusPath::Kind kind;
    const char* name;
    const char* in;   // D-Bus signature of the arguments
    const char* out;  // D-Bus signature of the reply
    const char* inNames;
    const char* outNames;
    MethodHandler handler;
};

// Builds a method table and checks it while compiling: two rows of one kind
// of object with the same name stop the build at the table.
template <std::size_t N>
consteval std::array<Method, N> checkedMethods(const std::array<Method, N>& rows) {
    for (std::size_t i = 0; i < N; ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (rows[j].kind == rows[i].kind &&
                std::string_view(rows[j].name) == std::string_view(rows[i].name)) {
                throw "two method rows of one kind of object have the same name";
            }
        }
    }
    return rows;
}

// The methods the host answers, in the order introspection lists them.
[[nodiscard]] std::span<const Method> methods();

// Whether the host offers the row's method (a host built for tests may leave
// ReadItems and ReadColumns out); introspection lists only those.
[[nodiscard]] bool isOffered(const Method& method);

// The row for a member of a kind of object; nullptr when it has none or does
// not offer it.
[[nodiscard]] const Method* findMethod(BusPath::Kind kind, const QString& name);

}  // namespace cadhost
