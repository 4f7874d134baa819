#pragma once
// A base header that uses the program: the order check must name it.
#include "base/log.h"
#include "program/hotkeys.h"
