#include "objects/register_objects.h"

#include "book/object_factory.h"
#include "objects/bitmap_container.h"
#include "objects/button_object.h"
#include "objects/flash_object.h"
#include "objects/ie_object.h"
#include "objects/list_item_data.h"
#include "objects/list_object.h"
#include "objects/list_trans_object.h"
#include "objects/picture_object.h"
#include "objects/text_object.h"
#include "objects/text_doc_object.h"
#include "objects/transp_text_doc_object.h"

void RegisterStandardObjects() {
  RegisterObjectKind(TTextData::kType, CreateTextObject, CreateTextData);
  RegisterObjectKind(TPictureData::kType, CreatePicObject, CreatePictureData);
  RegisterObjectKind(TButtonData::kType, CreateButtonItem, CreateButtonData, ButtonPageLoaded);
  RegisterObjectKind(TBmpContData::kType, NewBmpContObject, CreateBmpContData);
  RegisterObjectKind(TListItemData::kType, CreateListItemObject, CreateListData, ListPageLoaded);
  RegisterObjectKind(TComboItemData::kType, CreateComboItemObject, CreateComboItemData, ListPageLoaded);
  RegisterObjectKind(TListItemData::kTransparentType, CreateListItemTransObject, CreateListData, ListPageLoaded);
  RegisterObjectKind(TTextDocData::kDocumentType, CreateTextDocObject, CreateTextDocData);
  RegisterObjectKind(TTextDocData::kTransparentType, CreateTranspTextDocObject, CreateTextDocData);
  RegisterObjectKind(TIEData::kType, CreateIEObject, CreateIEData);
  RegisterObjectKind(TFlashPlayerData::kType, CreateFlashPlayer, CreateFlashPlayerData);
}
