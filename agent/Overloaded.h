#pragma once
// One visitor from several lambdas, for std::visit over the message bodies.

namespace agent {

template <class... Ts> struct Overloaded : Ts... { using Ts::operator()...; };
// Clang 14 does not deduce aggregate arguments by itself.
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

} // namespace agent
