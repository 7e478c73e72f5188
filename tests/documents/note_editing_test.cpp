#include "main_window_fixture.h"
