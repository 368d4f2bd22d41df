// The value rules of KJSVariant: what clearing frees, what a copy shares and what moving a
// value into a plain VARIANT leaves behind.

#include <gtest/gtest.h>

#include <orvlite/kjsapiutil.h>
#include <orvlite/kjsonobject.h>
#include <orvlite/kjsvariant.h>

#include <string>

namespace {

// An interface whose references can be counted from outside.
struct CountedUnknown : IUnknown
{
    // Starts at 1 for the test's own reference. The object is a local of its test, so the count is
    // plain bookkeeping that a test may overwrite to set up a case.
    int references = 1;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override
    {
        // COM asks for a null out pointer along with E_NOINTERFACE, so a caller that overlooks the
        // result does not go on with a stale one.
        if (object)
            *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++references); }
    // Counts down without deleting at zero, since the object lives on the stack of its test.
    ULONG STDMETHODCALLTYPE Release() override { return ULONG(--references); }
};

// Takes the length from the BSTR's own prefix, so a NUL inside the text is kept. The type is not
// looked at: the caller has to know that v holds a BSTR.
QString textOf(const VARIANT& v)
{
    return QString(reinterpret_cast<const QChar*>(v.bstrVal), int(SysStringLen(v.bstrVal)));
}

// The code units of a text and of a BSTR, compared as they are.
std::u16string unitsOf(const QString& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.constData()), size_t(text.size()));
}

// A null BSTR reads as an empty text, as is usual in COM.
std::u16string unitsOf(BSTR bstr)
{
    return bstr ? std::u16string(reinterpret_cast<const char16_t*>(bstr), SysStringLen(bstr)) : std::u16string();
}

// The new BSTR is handed over to the variant through adoptBstr, under the code KJSHostString
// instead of VT_BSTR, so nothing is freed here.
KJSVariant hostText(const QString& text)
{
    KJSVariant v;
    v.adoptBstr(SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.utf16()), UINT(text.size())), KJSHostString);
    return v;
}

// Writes the raw fields directly and so takes no reference: the result merely borrows payload,
// which has to outlive it.
KJSVariant hostCoded(VARTYPE code, IUnknown* payload)
{
    KJSVariant v;
    v.raw().vt = code;
    v.raw().punkVal = payload;
    return v;
}

// Builds a zero-based array of VT_VARIANT elements. SafeArrayPutElement stores a copy, so the
// local element may go at the end of each round; the array itself then belongs to the returned
// variant.
KJSVariant arrayOf(std::initializer_list<qint32> values)
{
    KJSVariant v;
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, ULONG(values.size()));
    LONG i = 0;
    for (qint32 value : values) {
        KJSVariant element = KJSVariant::fromInt(value);
        SafeArrayPutElement(array, &i, &element.raw());
        ++i;
    }
    v.raw().vt = VT_SAFEARRAY;
    v.raw().parray = array;
    return v;
}

// SafeArrayGetElement hands out a copy, which is cleared again before returning. Reading lVal is
// right just for the integers that arrayOf stores.
qint32 elementAt(SAFEARRAY* array, LONG index)
{
    VARIANT element;
    VariantInit(&element);
    EXPECT_EQ(SafeArrayGetElement(array, &index, &element), S_OK);
    const qint32 value = element.lVal;
    VariantClear(&element);
    return value;
}

} // namespace

TEST(VariantRules, ClearFreesOnlyWhatTheVariantOwns)
{
    CountedUnknown object;
    struct Case
    {
        const char* name;
        KJSVariant value;
        int referencesAfter; // of object, once the value is cleared
    };
    Case cases[] = {
        {"interface is released", KJSVariant::fromUnknown(&object), 1},
        {"adopted interface is released", KJSVariant::adoptUnknown(&object), 1},
        {"host-coded object is only reset", hostCoded(KJSHostObject, &object), 2},
        {"first host code is only reset", hostCoded(KJSHostCodeFirst, &object), 2},
        {"last host code is only reset", hostCoded(KJSHostCodeLast, &object), 2},
    };
    // Building the table and clearing earlier values both move the count, so it is set afresh for
    // each case. From 2, a clear that releases ends at 1, and one that just resets the type ends
    // at 2.
    for (Case& c : cases) {
        object.references = 2; // the probe's own plus the one a value may hold
        c.value.clear();
        EXPECT_EQ(c.value.vt(), VT_EMPTY) << c.name;
        EXPECT_EQ(object.references, c.referencesAfter) << c.name;
    }
    object.references = 1;

    // Arrays and texts are freed; the sanitizer build reports what is not.
    KJSVariant array = arrayOf({1, 2});
    array.clear();
    EXPECT_EQ(array.vt(), VT_EMPTY);
    KJSVariant text = hostText("held");
    text.clear();
    EXPECT_EQ(text.vt(), VT_EMPTY);
    EXPECT_EQ(text.holder(), nullptr);
}

// Equal holder pointers show that a copy shares the text instead of duplicating it, and the type
// code, host code included, is copied along. Clearing the original first proves that the copy's
// share keeps the text alive.
TEST(VariantRules, TextCopiesShareOneHolderThatOutlivesTheOriginal)
{
    struct Case
    {
        const char* name;
        KJSVariant value;
    } cases[] = {
        {"text", KJSVariant::fromString("shared")},
        {"host-coded text", hostText("shared")},
    };
    for (Case& c : cases) {
        const VARTYPE type = c.value.vt();
        KJSVariant copy(c.value);
        EXPECT_EQ(copy.vt(), type) << c.name;
        EXPECT_EQ(copy.holder(), c.value.holder()) << c.name;
        c.value.clear();
        EXPECT_EQ(copy.bstrText(), QStringLiteral("shared")) << c.name;
    }
}

// A BSTR written into the raw fields has no holder to share, so copying such a variant has to
// duplicate the text and create a holder for it.
TEST(VariantRules, TextWithoutHolderIsCopiedIntoANewOne)
{
    BSTR foreign = SysAllocString(reinterpret_cast<const OLECHAR*>(u"foreign"));
    KJSVariant borrowed;
    borrowed.raw().vt = VT_BSTR;
    borrowed.raw().bstrVal = foreign;
    KJSVariant copy(borrowed);
    borrowed.raw().vt = VT_EMPTY; // not the variant's to free
    // Freed before the copy is read, so a copy that still pointed at this BSTR would be reading
    // released memory.
    SysFreeString(foreign);
    ASSERT_EQ(copy.vt(), VT_BSTR);
    ASSERT_NE(copy.holder(), nullptr);
    EXPECT_EQ(copy.bstrText(), QStringLiteral("foreign"));
}

// Each kind of payload has its own copy rule: an array is duplicated, an interface gains a
// reference, and a host-coded pointer is copied bit for bit without one.
TEST(VariantRules, CopiesOfArraysInterfacesAndHostCodes)
{
    KJSVariant array = arrayOf({7, 8});
    KJSVariant arrayCopy(array);
    ASSERT_EQ(arrayCopy.vt(), VT_SAFEARRAY);
    EXPECT_NE(arrayCopy.raw().parray, array.raw().parray) << "an array of its own";
    // The original goes first, so the elements read next can come just from the copy's own array.
    array.clear();
    EXPECT_EQ(elementAt(arrayCopy.raw().parray, 0), 7);
    EXPECT_EQ(elementAt(arrayCopy.raw().parray, 1), 8);

    CountedUnknown object;
    {
        KJSVariant value = KJSVariant::fromUnknown(&object);
        KJSVariant copy(value);
        // The test's own reference, one for value and one for copy.
        EXPECT_EQ(object.references, 3);
        KJSVariant hosted = hostCoded(0x8005, &object);
        KJSVariant hostedCopy(hosted);
        EXPECT_EQ(hostedCopy.raw().punkVal, &object) << "host codes are copied as they are";
        EXPECT_EQ(object.references, 3) << "and take no reference";
    }
    EXPECT_EQ(object.references, 1);
    {
        // Raises the count to 2. The adopting variant takes that reference as its own, so its
        // destructor brings the count back to 1.
        object.AddRef(); // the reference handed over
        KJSVariant adopted = KJSVariant::adoptUnknown(&object);
        EXPECT_EQ(object.references, 2) << "adopting adds no reference";
    }
    EXPECT_EQ(object.references, 1) << "the adopted reference goes with the value";
}

// moveTo clears what the target held, hands the value over and leaves the source empty. Host-coded
// text arrives as an ordinary VT_BSTR, so whoever holds the target can free it with VariantClear.
TEST(VariantRules, MovingIntoAPlainVariantLeavesItOwningItsValue)
{
    CountedUnknown object;
    struct Case
    {
        const char* name;
        KJSVariant value;
        VARTYPE expectedType;
    };
    Case cases[] = {
        {"text", KJSVariant::fromString("moved"), VT_BSTR},
        // The holder is released by the move, so the target cannot keep its BSTR.
        {"host-coded text", hostText("moved"), VT_BSTR},
        {"number", KJSVariant::fromInt(42), VT_I4},
        {"interface", KJSVariant::fromUnknown(&object), VT_UNKNOWN},
    };
    for (Case& c : cases) {
        // The count starts afresh at the test's own reference; the interface case needs a second
        // one for the reference its value holds.
        object.references = 1;
        if (c.value.vt() == VT_UNKNOWN)
            object.references = 2;
        // Kept for a pointer comparison after the move; null for the values that have no text
        // holder.
        const BSTR held = c.value.holder() ? c.value.holder()->bstr() : nullptr;
        // One reference of the test's own: the holder then outlives the move, which
        // leaves only this one if the source let its go.
        const QExplicitlySharedDataPointer<KJSBstrHolder> holder(c.value.holder());
        VARIANT target;
        VariantInit(&target);
        target.vt = VT_BSTR;
        target.bstrVal = SysAllocString(reinterpret_cast<const OLECHAR*>(u"old")); // cleared by the move
        c.value.moveTo(&target);
        EXPECT_EQ(c.value.vt(), VT_EMPTY) << c.name;
        EXPECT_TRUE(!holder || holder->ref.loadRelaxed() == 1) << c.name << ": the source's holder is released";
        ASSERT_EQ(target.vt, c.expectedType) << c.name;
        switch (target.vt) {
        case VT_BSTR:
            EXPECT_NE(target.bstrVal, held) << c.name << ": a BSTR of its own";
            EXPECT_EQ(textOf(target), QStringLiteral("moved")) << c.name;
            break;
        case VT_I4:
            EXPECT_EQ(target.lVal, 42) << c.name;
            break;
        case VT_UNKNOWN:
            EXPECT_EQ(target.punkVal, &object) << c.name;
            EXPECT_EQ(object.references, 2) << c.name << ": the reference moves with the value";
            break;
        default:
            break;
        }
        // Gives back what the move handed over. In the interface case this takes the count from 2
        // to 1, which the check after the loop relies on.
        VariantClear(&target);
    }
    EXPECT_EQ(object.references, 1);
}

// The text has 100002 code units: a byte order mark, 100000 letters and a lone high surrogate.
// Equal data pointers prove that reading takes no copy, neither from the variant nor through an
// object's map.
TEST(VariantRules, ALongTextIsReadBackSharingItsBstr)
{
    const QString text = QChar(0xFEFF) + QString(100000, QLatin1Char('x')) + QChar(0xD800);
    KJSVariant value = KJSVariant::fromString(text);
    const BSTR own = value.raw().bstrVal;
    ASSERT_EQ(SysStringLen(own), UINT(text.size()));
    EXPECT_EQ(own[text.size()], 0) << "terminated";

    QString read = value.bstrText();
    EXPECT_EQ(read, text);
    EXPECT_EQ(static_cast<const void*>(read.constData()), static_cast<const void*>(own)) << "shared, not copied";
    // So does the host's map of an object holding it.
    orvlite::KJsonObject* object = orvlite::KJsonObject::create();
    object->setValue(QStringLiteral("text"), value);
    const QString member = KJSApiUtil::v8JsonValueToQVariantMap(object).value(QStringLiteral("text")).toString();
    // The object is released before the member's pointer is compared, so the member text has to
    // keep the shared buffer alive by itself.
    object->Release();
    EXPECT_EQ(static_cast<const void*>(member.constData()), static_cast<const void*>(own)) << "a member read back";

    // Writing to what was read leaves the BSTR as it was; what was read outlives the value.
    read[0] = QLatin1Char('y');
    // QString copies on write: changing the first character gave read a buffer of its own, so the
    // variant's BSTR still has the old text.
    EXPECT_EQ(unitsOf(own), unitsOf(text));
    // read has a separate buffer by now, but member still shares the BSTR's, so checking member
    // afterwards shows that the buffer outlives the variant.
    value.clear();
    EXPECT_EQ(read, QLatin1Char('y') + text.mid(1));
    EXPECT_EQ(member, text);
}

TEST(VariantRules, TextCrossesWithEveryCodeUnit)
{
    // What a byte-order-mark reading would drop or swap, and what a UTF-16 check would refuse.
    const std::u16string texts[] = {
        u"\uFEFFhello", u"\uFFFEhello", u"\uFEFF", std::u16string(u"\xD800x", 2), std::u16string(u"x\xDC00", 2),
        std::u16string(u"a\0b", 3), u"",
        // long enough to be kept in a text's buffer instead of a block of the holder's
        u"\uFEFF" + std::u16string(300, u'\xD800') + std::u16string(1, u'\0'),
    };
    for (const std::u16string& units : texts) {
        // The explicit length keeps embedded NULs, where a conversion of a terminated string would
        // stop at the first one.
        const QString text(reinterpret_cast<const QChar*>(units.data()), int(units.size()));
        SCOPED_TRACE(text.toHtmlEscaped().toStdString() + " (" + std::to_string(units.size()) + " units)");

        KJSVariant value = KJSVariant::fromString(text);
        EXPECT_EQ(unitsOf(value.bstrText()), units) << "a text variant";
        // The variant's own BSTR is one the system's functions read and copy.
        const BSTR own = value.raw().bstrVal;
        // The length leaves out the terminator, so index units.size() is the zero just behind the
        // text.
        EXPECT_EQ(SysStringLen(own), UINT(units.size()));
        EXPECT_EQ(own[units.size()], 0) << "terminated";
        VARIANT copied;
        VariantInit(&copied);
        // VariantCopy takes the length from the prefix in front of the characters, so it works
        // just if the variant's pointer has the real BSTR layout.
        ASSERT_EQ(VariantCopy(&copied, &value.raw()), S_OK);
        EXPECT_NE(copied.bstrVal, own);
        EXPECT_EQ(unitsOf(copied.bstrVal), units) << "copied by VariantCopy";
        VariantClear(&copied);
        EXPECT_EQ(unitsOf(value.toText(QString())), units) << "a member reading";

        VARIANT plain;
        VariantInit(&plain);
        plain.vt = VT_BSTR;
        plain.bstrVal = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(units.data()), UINT(units.size()));
        EXPECT_EQ(unitsOf(KJSVariant(plain).bstrText()), units) << "a plain VARIANT taken over";
        // A temporary copy is moved, so value keeps its text for the conversions below. The move
        // also clears the BSTR that plain held until now.
        KJSVariant(value).moveTo(&plain);
        EXPECT_EQ(unitsOf(plain.bstrVal), units) << "moved into a plain VARIANT";
        VariantClear(&plain);

        EXPECT_EQ(unitsOf(KJSApiUtil::ConvertJSVariantToQVariant(value).toString()), units) << "to a QVariant";
        // The same text serves as message, member name and member value, so one round trip covers
        // all three. The message comes back at index 1 and the map at index 2.
        const KJSVariantList args = KJSApiUtil::getAsynRetValList(true, text, QVariantMap{{text, text}});
        ASSERT_EQ(args.size(), 3);
        EXPECT_EQ(unitsOf(args.at(1).bstrText()), units) << "a callback's message";
        const QVariantMap data = KJSApiUtil::ConvertJSVariantToQVariant(args.at(2)).toMap();
        ASSERT_EQ(data.size(), 1);
        EXPECT_EQ(unitsOf(data.firstKey()), units) << "a member name, both ways";
        EXPECT_EQ(unitsOf(data.first().toString()), units) << "a member value, both ways";

        // A wide C text ends at its first NUL, so units that contain one cannot be passed this
        // way.
        if (units.find(u'\0') == std::u16string::npos) {
            KJSVariant wide;
            wide.raw().vt = VT_LPWSTR;
            wide.raw().byref = const_cast<char16_t*>(units.c_str());
            EXPECT_EQ(unitsOf(wide.bstrText()), units) << "a wide C text";
            wide.raw().vt = VT_EMPTY; // not the variant's to free
        }
    }
}
