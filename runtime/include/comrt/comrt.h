// Everything of the component runtime.
#pragma once

#include "comrt/base.h"
#include "comrt/bstr.h"
#include "comrt/classes.h"
#include "comrt/collection.h"
#include "comrt/com_ptr.h"
#include "comrt/error.h"
#include "comrt/implements.h"
#include "comrt/module.h"
#include "comrt/picture.h"
#include "comrt/text.h"
#include "comrt/unknown.h"
#include "comrt/variant.h"
