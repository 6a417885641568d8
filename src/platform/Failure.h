#pragma once

#include <QString>

#include <exception>

// The root of every error Kestrelux throws through its coroutines. What the user sees is always
// localizedDescription(), in French; what() exists only for the C++ machinery.
class Failure : public std::exception
{
public:
    virtual QString localizedDescription() const = 0;
    const char *what() const noexcept override { return "Kestrelux failure"; }
};

// A cancelled operation: never shown to the user.
class Cancelled final : public Failure
{
public:
    QString localizedDescription() const override { return QStringLiteral("Opération annulée."); }
};
