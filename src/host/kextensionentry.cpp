#include "kextensionentry.h"

#include "kjobjcommonai.h"

namespace tessivane {

int registerExtension(KJSVariant* target, KJSVariant* userData)
{
    KJObjCommonAI* root = kjs::processObject<KJObjCommonAI>();
    root->setMark(3);
    root->AddRef();
    if (IJSRegistry* registry = kjs::registry())
        registry->attachObject(root, target, userData, 0);
    return 0;
}

} // namespace tessivane

extern "C" JSExtensionRegisterFunc GetExtensionJsApiObj()
{
    return &tessivane::registerExtension;
}
