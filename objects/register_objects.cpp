/*
 * Ties each object type number to the functions that create its page object and its data record,
 * and installs the reader that gets plain text from a linked document. Several kinds share one
 * record class and differ only in the object created, so a change to such a record reaches all of
 * its kinds. RegisterStandardObjects makes all the entries in one call.
 */
#include "objects/register_objects.h"

#include "book/object_factory.h"
#include "book/presentation_services.h"
#include "objects/abp_object.h"
#include "objects/bitmap_container.h"
#include "objects/button_object.h"
#include "objects/dxshow_object.h"
#include "objects/fast_search_object.h"
#include "objects/flx_object.h"
#include "objects/flash_object.h"
#include "objects/ie_object.h"
#include "objects/list_item_data.h"
#include "objects/list_object.h"
#include "objects/list_trans_object.h"
#include "objects/mci_bar.h"
#include "objects/mci_object.h"
#include "objects/picture_object.h"
#include "objects/rich_text_loader.h"
#include "objects/text_doc_data.h"
#include "objects/text_doc_object.h"
#include "objects/text_input_object.h"
#include "objects/text_object.h"
#include "objects/transp_text_doc_object.h"

namespace {

// The document kinds' file reference without an object: a record of their
// defaults, linked to its file.
bool LinkedDocumentPlainText(std::string& path, std::int32_t& a, std::int32_t& b) {
  // The record lives only for this call, and the linked flag is set by hand because no stored
  // record supplies it.
  TTextDocData record;
  record.Flags |= TData::kLinkedContent;
  // There is no object to pass, hence the null pointer; any result other than 0 counts as success.
  return ReadFileAsPlainText(nullptr, record, 0, path, a, b) != 0;
}

}  // namespace

void RegisterStandardObjects() {
  RegisterObjectKind(TTextData::kType, CreateTextObject, CreateTextData);
  RegisterObjectKind(TPictureData::kType, CreatePicObject, CreatePictureData);
  // The fourth function is given only for the button, list, combo and MCI bar kinds; the other
  // kinds leave it to the default.
  RegisterObjectKind(TButtonData::kType, CreateButtonItem, CreateButtonData, ButtonPageLoaded);
  RegisterObjectKind(TBmpContData::kType, NewBmpContObject, CreateBmpContData);
  RegisterObjectKind(TListItemData::kType, CreateListItemObject, CreateListData, ListPageLoaded);
  RegisterObjectKind(TComboItemData::kType, CreateComboItemObject, CreateComboItemData, ListPageLoaded);
  // The same record creator as the plain list, so both kinds hold the same data and only the
  // object differs.
  RegisterObjectKind(TListItemData::kTransparentType, CreateListItemTransObject, CreateListData, ListPageLoaded);
  RegisterObjectKind(TTextDocData::kDocumentType, CreateTextDocObject, CreateTextDocData);
  RegisterObjectKind(TTextDocData::kTransparentType, CreateTranspTextDocObject, CreateTextDocData);
  RegisterObjectKind(TFastSearchData::kType, CreateFastSearchObject, CreateFastSearchData);
  // The third kind on the text document record, after the document and its transparent form.
  RegisterObjectKind(TTextDocData::kInputFieldType, CreateTextInputObject, CreateTextDocData);
  RegisterObjectKind(TFLXData::kType, CreateFLXObject, CreateFLXData);
  RegisterObjectKind(TABPData::kType, CreateABPObject, CreateABPData);
  // Video, sound and CD audio have a type number and an object each over one common record.
  RegisterObjectKind(TMCIData::kVideoType, CreateMCIVideoObject, CreateMCIData);
  RegisterObjectKind(TMCIData::kSoundType, CreateMCISoundObject, CreateMCIData);
  RegisterObjectKind(TMCIData::kCDAudioType, CreateMCICDAudioObject, CreateMCIData);
  RegisterObjectKind(TMCIBarData::kType, CreateMCIBar, CreateMCIBarData, MCIBarPageLoaded);
  RegisterObjectKind(TDXShowData::kType, CreateDXShowObject, CreateDXShowData);
  RegisterObjectKind(TIEData::kType, CreateIEObject, CreateIEData);
  RegisterObjectKind(TFlashPlayerData::kType, CreateFlashPlayer, CreateFlashPlayerData);
  // The reader has internal linkage, so other sources can reach it only through this pointer.
  SetLinkedPlainTextReader(LinkedDocumentPlainText);
}
