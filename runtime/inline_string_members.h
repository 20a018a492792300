#pragma once
// Included ahead of every source of the shipped DLL (plugin/CMakeLists.txt).
// libstdc++ keeps std::string as one explicit instantiation in its archive,
// and a PE image keeps that whole object (its unwind table names every
// member) once one member is used: some 30 KB. Its own switch for the
// assertion mode (-1: no extern template for basic_string, and for nothing
// else) lets each source instantiate only the members it calls.
#include <bits/c++config.h>

#undef _GLIBCXX_EXTERN_TEMPLATE
#define _GLIBCXX_EXTERN_TEMPLATE -1
