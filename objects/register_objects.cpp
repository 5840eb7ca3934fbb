#include "objects/register_objects.h"

#include "book/object_factory.h"
#include "objects/text_object.h"

void RegisterStandardObjects() { RegisterObjectKind(TTextData::kType, CreateTextObject, CreateTextData); }
