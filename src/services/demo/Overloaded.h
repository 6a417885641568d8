#pragma once

// One visitor for std::visit made of several lambdas, one per case.
template<class... Cases>
struct Overloaded : Cases...
{
    using Cases::operator()...;
};

// GCC deduces the cases from the lambdas by itself; clang before 17 needs the guide.
template<class... Cases>
Overloaded(Cases...) -> Overloaded<Cases...>;
