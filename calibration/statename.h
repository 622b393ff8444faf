#pragma once
#include <QMetaEnum>

// The name of a procedure state, for the debug log and test row names: the enumerator's own
// name, from the meta-object of the namespace that declares it (Q_ENUM_NS).
template <typename State>
const char* StateName(State state) {
    const char* key = QMetaEnum::fromType<State>().valueToKey(int(state));
    return key ? key : "?";
}
