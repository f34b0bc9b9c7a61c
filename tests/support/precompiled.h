// The headers that most tests include (the test frameworks and the program's system headers),
// compiled once and shared by every test program.
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>

#include "precompiled.h"
