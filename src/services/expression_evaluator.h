#pragma once

#include <QString>
#include <optional>

// The arithmetic behind the calculator keyboard's "=" key.
//
// Grammar (blanks between tokens are skipped):
//   expression := term (("+" | "-") term)*
//   term       := unary (("*" | "/" | "×" | "÷") unary)*
//   unary      := ("-" | "+") unary | primary
//   primary    := number ["%"] | "(" expression ")"
//   number     := digits ["." [digits]] | "." digits        (ASCII digits only)
// A percent sign turns the number right before it into its hundredth: 200+10% is 200.1.
class ExpressionEvaluator
{
public:
    // The value of `expression`, or nullopt when it does not parse or its value (or any number in
    // it) is not finite.
    static std::optional<double> evaluate(const QString &expression);

    // The text the calculator writes for `value`: a whole number in plain decimal ("56", "-3"),
    // anything else rounded to two decimals ("3.50"). nullopt when the value is not finite or too
    // large for a 64-bit integer.
    static std::optional<QString> formatResult(double value);

    // What "=" turns `text` into: trailing operators and blanks dropped, then evaluated and
    // formatted. nullopt when there is nothing to evaluate or evaluation fails; the caller then
    // leaves the field as it was.
    static std::optional<QString> calculate(const QString &text);

    // An amount as typed by a user: an optional sign and a plain decimal number ("12", "-3.5",
    // ".5", "7."), blanks around it allowed. "nan", "inf", hexadecimal numbers, exponents and
    // unevaluated expressions give nullopt.
    static std::optional<double> parsePlainDecimal(const QString &text);
};
