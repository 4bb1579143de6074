// The growable array of element pointers that carries almost every list of the engine.
// Capacity starts at 100 slots and grows by 100; it never shrinks. The first 100 slots are
// allocated by the first Add, so that the many lists that stay empty (most script bodies
// have no children) hold no storage. The array owns its
// elements: Clear, DeleteElem and the destructor delete them by the instance's delete rule.
// A list that only refers to elements owned elsewhere is emptied with UnSize, never Clear.
#pragma once
#include <cstring>

// The ordinary delete rule: the element's (virtual or plain) destructor, then freed.
template <class T>
struct QDeleteElem {
    void operator()(T* elem) const
    {
        static_assert(sizeof(T) > 0, "the element type must be complete where it is deleted");
        delete elem;
    }
};

template <class T, class DeleteRule = QDeleteElem<T>>
class QPtrArrayClass {
public:
    QPtrArrayClass() : PtrArray(nullptr), AllocElm(100), MaxElm(0) {}

    virtual ~QPtrArrayClass()
    {
        DeleteElements();
        MaxElm = 0;
        delete[] PtrArray;
    }

    QPtrArrayClass(const QPtrArrayClass&) = delete;
    QPtrArrayClass& operator=(const QPtrArrayClass&) = delete;

    // Deletes every element; capacity and array stay.
    virtual void Clear()
    {
        DeleteElements();
        MaxElm = 0;
        ++Generation;
    }

    // Appends the pointer (null is stored like any other) and returns its index. Pointers
    // to PtrArray taken before an Add are invalid after it.
    int Add(T* elem)
    {
        if (!PtrArray) PtrArray = new T*[AllocElm]();
        if (MaxElm >= AllocElm) {
            int alloc = AllocElm + 100;
            T** grown = new T*[alloc]();
            if (MaxElm > 0) std::memcpy(grown, PtrArray, sizeof(T*) * size_t(MaxElm));
            delete[] PtrArray;
            PtrArray = grown;
            AllocElm = alloc;
        }
        PtrArray[MaxElm] = elem;
        ++Generation;
        return MaxElm++;
    }

    // Forgets the elements without deleting them; the slots keep their old pointers.
    void UnSize()
    {
        MaxElm = 0;
        ++Generation;
    }

    int Size() const { return MaxElm; }

    T* GetElem(int index) const { return index >= 0 && index < MaxElm ? PtrArray[index] : nullptr; }
    T* operator[](int index) const { return GetElem(index); }

    // Deletes one element and closes the gap; an index outside the elements is ignored.
    void DeleteElem(int index)
    {
        if (index < 0 || index >= MaxElm) return;
        if (PtrArray[index]) DeleteRule()(PtrArray[index]);
        RemoveElem(index);
    }

    // As DeleteElem, but the element is left to the caller.
    void RemoveElem(int index)
    {
        if (index < 0 || index >= MaxElm) return;
        for (int i = index; i + 1 < MaxElm; ++i) PtrArray[i] = PtrArray[i + 1];
        PtrArray[--MaxElm] = nullptr;
        ++Generation;
    }

    int GetIndex(const T* elem) const
    {
        for (int i = 0; i < MaxElm; ++i)
            if (PtrArray[i] == elem) return i;
        return -1;
    }

    T** PtrArray;
    int AllocElm;
    int MaxElm;
    // Counts every change of the elements held (Add, Clear, UnSize, DeleteElem, RemoveElem),
    // so that an index built over the array knows when it is out of date.
    unsigned Generation = 0;

private:
    void DeleteElements()
    {
        for (int i = 0; i < MaxElm; ++i) {
            if (PtrArray[i]) {
                T* elem = PtrArray[i];
                PtrArray[i] = nullptr;
                DeleteRule()(elem);
            }
        }
    }
};
