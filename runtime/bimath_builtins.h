#pragma once

// The mathematical built-ins on Doubles: the standard library's functions
// with the argument checks of the language. An argument out of range raises
// its error; the result is then 0.

// e^x; x above 709.782712893 raises 6.
double ZbiBuiltIn_Exp(double x);
// Natural logarithm; x <= 0 raises 5.
double ZbiBuiltIn_Log(double x);
// Square root; x < 0 raises 5.
double ZbiBuiltIn_Sqr(double x);
double ZbiBuiltIn_Atn(double x);
// x below -2147483648 raises 5 (Cos accepts -2147483648 itself, Sin and Tan
// refuse it), x above 2147483647 raises 6.
double ZbiBuiltIn_Cos(double x);
double ZbiBuiltIn_Sin(double x);
double ZbiBuiltIn_Tan(double x);
