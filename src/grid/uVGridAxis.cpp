/*
 * Keeps one grid axis as a tree of items linked by parent, first/last child and sibling pointers.
 * Each item caches its child count, its descendant count (TotalCount) and its pre-order number
 * (AbsoluteIndex: root 0, first item 1). AddChild and DeleteItem adjust the counts up the ancestor
 * chain and renumber, so GetItem can descend by counts instead of walking every item. Expansion
 * flags decide the shown order used for pixel positions and the fixed extent, and the Selection
 * vector mirrors the asInSelection flag on items. Sorting relinks siblings with a stable merge
 * sort and then renumbers; every change marks the grid dirty through Touch.
 */
#include "grid/uVGridAxis.h"

#include <algorithm>

#include "grid/uVGrid.h"

// The root lives as long as the axis: Clear and DeleteItem(Root) free only its children, and only
// the destructor frees the root itself.
TVirtualGridAxis::TVirtualGridAxis(TCustomVirtualGrid* AGrid, bool AIsRows) : FGrid(AGrid), FIsRows(AIsRows) {
  Root = new TVirtualAxisItem;
  Root->Size = 20;
  Root->States = asExpanded;
}

TVirtualGridAxis::~TVirtualGridAxis() { FreeSubtree(Root); }

// Every change marks the grid dirty. Layout also adds gsLayoutChanged, which structural and size
// changes request; selection changes call IncludeState(gsDirty) directly instead.
void TVirtualGridAxis::Touch(bool Layout) {
  FGrid->IncludeState(gsDirty);
  if (Layout) FGrid->IncludeState(gsLayoutChanged);
}

PVirtualAxisItem TVirtualGridAxis::GetItem(int Index) const {
  if (Index < 0 || Index >= GetCount()) return nullptr;
  // AbsoluteIndex counts the root as 0, so 0-based Index 0 is AbsoluteIndex 1.
  const int target = Index + 1;
  // Fast path for ascending loops: when the last result is at most 63 positions behind, step
  // forward from it in pre-order. The equality check below rejects a cached item whose number no
  // longer fits.
  if (FLastGet && FLastGet->AbsoluteIndex <= target && target - FLastGet->AbsoluteIndex < 64) {
    PVirtualAxisItem item = FLastGet;
    while (item && item->AbsoluteIndex < target) item = NextInOrder(item);
    if (item && item->AbsoluteIndex == target) return FLastGet = item;
  }
  PVirtualAxisItem item = Root->FirstChild;
  // Descend by subtree sizes instead of walking every item.
  while (item) {
    if (item->AbsoluteIndex == target) return FLastGet = item;
    // An item numbered N with TotalCount T covers N..N+T. For example, N=3 and T=2 cover 3, 4 and
    // 5, so target 5 descends into the children; otherwise the target lies after this subtree and
    // the next sibling is tried.
    if (target <= item->AbsoluteIndex + item->TotalCount)
      item = item->FirstChild;
    else
      item = item->NextSibling;
  }
  return nullptr;
}

PVirtualAxisItem TVirtualGridAxis::GetLast() const {
  PVirtualAxisItem item = Root->LastChild;
  while (item && item->LastChild) item = item->LastChild;
  return item;
}

PVirtualAxisItem TVirtualGridAxis::GetLastVisible() const {
  PVirtualAxisItem item = Root->LastChild;
  while (item && item->LastChild && item->Has(asExpanded)) item = item->LastChild;
  return item;
}

PVirtualAxisItem TVirtualGridAxis::NextInOrder(PVirtualAxisItem Item) {
  // Pre-order: the first child, else the next sibling of the item or of its nearest ancestor that
  // has one; climbing past the top yields nullptr.
  if (Item->FirstChild) return Item->FirstChild;
  while (Item) {
    if (Item->NextSibling) return Item->NextSibling;
    Item = Item->Parent;
  }
  return nullptr;
}

PVirtualAxisItem TVirtualGridAxis::NextShown(PVirtualAxisItem Item) {
  // Unlike NextInOrder, this skips the children of a collapsed item; the asVisible flag is not
  // checked here.
  if (Item->FirstChild && Item->Has(asExpanded)) return Item->FirstChild;
  while (Item) {
    if (Item->NextSibling) return Item->NextSibling;
    Item = Item->Parent;
  }
  return nullptr;
}

PVirtualAxisItem TVirtualGridAxis::GetNext(PVirtualAxisItem Item) const {
  if (!Item) return nullptr;
  PVirtualAxisItem next = NextInOrder(Item);
  // At the end the item itself is returned instead of nullptr; only the root of an empty axis
  // gives nullptr.
  if (!next) return Item == Root ? nullptr : Item;
  return next;
}

PVirtualAxisItem TVirtualGridAxis::GetNextVisible(PVirtualAxisItem Item) const {
  if (!Item) return nullptr;
  PVirtualAxisItem next = (Item == Root) ? Root->FirstChild : NextShown(Item);
  if (!next) return Item == Root ? nullptr : Item;
  return next;
}

PVirtualAxisItem TVirtualGridAxis::GetPrevVisible(PVirtualAxisItem Item) const {
  if (!Item || Item == Root) return nullptr;
  PVirtualAxisItem prev = Item->PrevSibling;
  if (prev) {
    while (prev->LastChild && prev->Has(asExpanded)) prev = prev->LastChild;
    return prev;
  }
  if (Item->Parent && Item->Parent != Root) return Item->Parent;
  // A first top-level item has no predecessor and returns itself, mirroring GetNext at the other
  // end.
  return Item;
}

int TVirtualGridAxis::GetLevel(PVirtualAxisItem Item) {
  int level = 0;
  if (!Item) return 0;
  while (Item->Parent) {
    ++level;
    Item = Item->Parent;
  }
  return level;
}

int TVirtualGridAxis::GetTreeDepth() const {
  int deepest = 0;
  // Walks all items, collapsed ones included, and only leaves are measured. Subtracting 1 gives 0
  // for a flat list and -1 for an empty axis, where deepest stays 0.
  for (PVirtualAxisItem item = Root->FirstChild; item; item = NextInOrder(item))
    if (!item->FirstChild) deepest = std::max(deepest, GetLevel(item));
  return deepest - 1;
}

bool TVirtualGridAxis::IsInSubtree(PVirtualAxisItem Item, PVirtualAxisItem Ancestor) {
  for (; Item; Item = Item->Parent)
    if (Item == Ancestor) return true;
  return false;
}

PVirtualAxisItem TVirtualGridAxis::AddChild(PVirtualAxisItem Parent) {
  if (!Parent) return nullptr;
  // Any added item breaks a previous sort, so the grid drops its sort state first.
  FGrid->DropSortState(this);
  auto* item = new TVirtualAxisItem;
  item->Size = DefaultItemSize;
  // New items start visible but collapsed; the parent, in turn, is made expanded below, so a new
  // child is shown at once.
  item->States = asVisible;
  item->Parent = Parent;
  item->PrevSibling = Parent->LastChild;
  if (Parent->LastChild)
    Parent->LastChild->NextSibling = item;
  else
    Parent->FirstChild = item;
  Parent->LastChild = item;
  Parent->States |= asHasChildren | asExpanded;
  ++Parent->ChildCount;
  // The loop reaches the root, so GetCount grows by one.
  for (PVirtualAxisItem p = Parent; p; p = p->Parent) ++p->TotalCount;
  Touch(true);
  // Numbering runs after the counts are updated and before ItemAdded, so the grid is notified of
  // an already numbered item.
  RenumberFrom(item);
  FGrid->ItemAdded(this, item, Parent);
  return item;
}

void TVirtualGridAxis::RenumberFrom(PVirtualAxisItem Item) {
  // The new number follows the whole subtree of the previous sibling (a sibling at 3 with
  // TotalCount 2 gives 6), or directly follows the parent. Every later item in pre-order then
  // shifts up by one.
  int index = Item->PrevSibling ? Item->PrevSibling->AbsoluteIndex + Item->PrevSibling->TotalCount + 1
                                : Item->Parent->AbsoluteIndex + 1;
  for (; Item; Item = NextInOrder(Item)) Item->AbsoluteIndex = index++;
}

void TVirtualGridAxis::Renumber() {
  int index = 1;
  Root->AbsoluteIndex = 0;
  for (PVirtualAxisItem item = Root->FirstChild; item; item = NextInOrder(item)) item->AbsoluteIndex = index++;
}

int TVirtualGridAxis::RecountSubtree(PVirtualAxisItem Item) {
  // Rebuilds ChildCount, TotalCount and asHasChildren bottom-up from the links alone; returns the
  // descendant count, excluding Item itself.
  int children = 0;
  int total = 0;
  for (PVirtualAxisItem c = Item->FirstChild; c; c = c->NextSibling) {
    ++children;
    total += 1 + RecountSubtree(c);
  }
  Item->ChildCount = children;
  Item->TotalCount = total;
  if (children)
    Item->States |= asHasChildren;
  else
    Item->States &= ~asHasChildren;
  return total;
}

void TVirtualGridAxis::FreeSubtree(PVirtualAxisItem Item) {
  PVirtualAxisItem child = Item->FirstChild;
  while (child) {
    // The next sibling is read before the child is freed.
    PVirtualAxisItem next = child->NextSibling;
    FreeSubtree(child);
    child = next;
  }
  delete Item;
}

void TVirtualGridAxis::DeleteItem(PVirtualAxisItem Item) {
  if (!Item) return;
  // The cached GetItem result may lie in the subtree about to be freed.
  FLastGet = nullptr;
  // The grid is notified before anything is unlinked or freed, while the subtree is still intact.
  FGrid->ItemsRemoving(this, Item);
  // Selection and the fixed item never keep a pointer to a freed item.
  std::erase_if(Selection, [Item](PVirtualAxisItem s) { return IsInSubtree(s, Item); });
  if (FixedItem && IsInSubtree(FixedItem, Item)) FixedItem = nullptr;
  // The root is never freed here: only its children go, after which the counts return to zero and
  // asHasChildren is cleared.
  if (Item == Root) {
    PVirtualAxisItem child = Root->FirstChild;
    while (child) {
      PVirtualAxisItem next = child->NextSibling;
      FreeSubtree(child);
      child = next;
    }
    Root->FirstChild = Root->LastChild = nullptr;
    RecountSubtree(Root);
    Renumber();
    Touch(true);
    return;
  }
  PVirtualAxisItem parent = Item->Parent;
  if (Item->PrevSibling)
    Item->PrevSibling->NextSibling = Item->NextSibling;
  else
    parent->FirstChild = Item->NextSibling;
  if (Item->NextSibling)
    Item->NextSibling->PrevSibling = Item->PrevSibling;
  else
    parent->LastChild = Item->PrevSibling;
  // The parent keeps its asExpanded flag when its last child goes.
  if (--parent->ChildCount == 0) parent->States &= ~asHasChildren;
  // For example, an item with 3 descendants takes 4 off the TotalCount of each ancestor, the root
  // included.
  const int removed = 1 + Item->TotalCount;
  for (PVirtualAxisItem p = parent; p; p = p->Parent) p->TotalCount -= removed;
  FreeSubtree(Item);
  Touch(true);
  // A full renumber follows, because every item after the removed subtree moves down.
  Renumber();
}

void TVirtualGridAxis::Clear() {
  FixedItem = nullptr;
  ClearSelection();
  DeleteItem(Root);
}

void TVirtualGridAxis::SetItemSize(PVirtualAxisItem Item, int Size) {
  if (!Item) return;
  Item->Size = Size;
  // The handler runs after the new size is stored, so it sees the new size; the frame uses it on
  // columns to refit row heights.
  if (OnNewItemSize) OnNewItemSize(this, Item);
  Touch(true);
}

void TVirtualGridAxis::SetExpanded(PVirtualAxisItem Item, bool Expanded) {
  if (!Item) return;
  if (Expanded)
    Item->States |= asExpanded;
  else
    Item->States &= ~asExpanded;
  Touch(true);
}

PVirtualAxisItem TVirtualGridAxis::GetItemAtPos(int Pos, int& Offset) const {
  PVirtualAxisItem item = Root->FirstChild;
  if (!item) {
    Offset = 1;
    return nullptr;
  }
  int start = 0;
  int lastStart = 0;
  // Each shown item takes Size pixels plus one for the grid line. Items without asVisible take no
  // room, but their children are still walked.
  for (; item; item = NextShown(item)) {
    if (!item->Has(asVisible)) continue;
    // The line pixel at start+Size belongs to the item. With sizes 20 and 20, the first item
    // covers 0..20 and the second 21..41, so Pos 25 gives the second with Offset 4.
    if (start + item->Size >= Pos) {
      Offset = Pos - start;
      return item;
    }
    lastStart = start;
    start += item->Size + 1;
  }
  // lastStart is the start of the last visible item, so past the end Offset is measured from it;
  // Pos 100 in the example above gives 79.
  Offset = Pos - lastStart;
  return nullptr;
}

int TVirtualGridAxis::GetFixedExtent() const {
  if (!FixedItem || !Root->FirstChild) return 0;
  int extent = 0;
  // Sums Size plus one line pixel for each shown item up to and including FixedItem: sizes 20 and
  // 30 with FixedItem second give 52. If FixedItem is not in the shown order, all shown items are
  // summed.
  for (PVirtualAxisItem item = Root->FirstChild; item; item = NextShown(item)) {
    extent += item->Size + 1;
    if (item == FixedItem) break;
  }
  return extent;
}

void TVirtualGridAxis::SelectItem(PVirtualAxisItem Item, bool WholeLine) {
  if (!Item) return;
  // The flag keeps Selection free of duplicates; a repeated call only updates asWholeLine.
  if (!Item->Has(asInSelection)) Selection.push_back(Item);
  Item->States |= asInSelection;
  if (WholeLine)
    Item->States |= asWholeLine;
  else
    Item->States &= ~asWholeLine;
  FGrid->IncludeState(gsDirty);
}

void TVirtualGridAxis::UnselectItem(PVirtualAxisItem Item) {
  if (!Item) return;
  std::erase(Selection, Item);
  Item->States &= ~(asInSelection | asWholeLine);
  FGrid->IncludeState(gsDirty);
}

void TVirtualGridAxis::SelectRange(PVirtualAxisItem First, PVirtualAxisItem Last, bool WholeLine) {
  // Walks pre-order from First through Last; if Last is never reached, every item from First to
  // the end is selected.
  for (PVirtualAxisItem item = First; item; item = NextInOrder(item)) {
    SelectItem(item, WholeLine);
    if (item == Last) break;
  }
}

void TVirtualGridAxis::ClearSelection() {
  for (PVirtualAxisItem item : Selection) item->States &= ~(asInSelection | asWholeLine);
  Selection.clear();
  FGrid->IncludeState(gsDirty);
}

PVirtualAxisItem TVirtualGridAxis::GetSelected(int Index) const {
  if (Index < 0 || Index >= SelectedCount()) return nullptr;
  return Selection[Index];
}

bool TVirtualGridAxis::IsSelected(PVirtualAxisItem Item) {
  return Item && (Item->States & (asInSelection | asWholeLine)) != 0;
}

void TVirtualGridAxis::SaveOrder() {
  // Records the current order so that Mode 0 can restore it.
  for (PVirtualAxisItem item = Root->FirstChild; item; item = NextInOrder(item)) item->SortKey = item->AbsoluteIndex;
}

int TVirtualGridAxis::Compare(PVirtualAxisItem A, PVirtualAxisItem B) {
  // Result starts at 0, so a handler that leaves it unset makes the pair equal and keeps their
  // order.
  int result = 0;
  // Mode 0 ignores the compare handler and compares the keys stored by SaveOrder.
  if (FSortMode == 0)
    result = A->SortKey > B->SortKey ? 1 : (A->SortKey < B->SortKey ? -1 : 0);
  else
    OnCompareEvent(this, A, B, FSortCmpItem, result);
  return result;
}

bool TVirtualGridAxis::TakeFirst(PVirtualAxisItem A, PVirtualAxisItem B) {
  const int result = Compare(A, B);
  // Ties go to A, the earlier run, in both directions, which keeps the sort stable; mode 2 takes A
  // when it compares greater or equal.
  return (FSortMode < 2 && result <= 0) || (FSortMode == 2 && result >= 0);
}

// Merges two NextSibling-chained runs; A is the earlier run.
PVirtualAxisItem TVirtualGridAxis::MergeRuns(PVirtualAxisItem A, PVirtualAxisItem B) {
  // A local dummy head avoids special-casing the first link. Only NextSibling is set here; the
  // caller rebuilds PrevSibling.
  TVirtualAxisItem head;
  PVirtualAxisItem tail = &head;
  while (A && B) {
    if (TakeFirst(A, B)) {
      tail->NextSibling = A;
      A = A->NextSibling;
    } else {
      tail->NextSibling = B;
      B = B->NextSibling;
    }
    tail = tail->NextSibling;
  }
  tail->NextSibling = A ? A : B;
  return head.NextSibling;
}

void TVirtualGridAxis::SortSiblings(PVirtualAxisItem Start) {
  PVirtualAxisItem parent = Start->Parent;
  // Siblings before Start keep their place; Start and all later siblings are sorted.
  PVirtualAxisItem prefix = Start->PrevSibling;
  // Bottom-up merge sort: runs[i] holds a sorted run of 2^i items, higher
  // slots holding earlier items.
  PVirtualAxisItem runs[32] = {};
  PVirtualAxisItem item = Start;
  while (item) {
    PVirtualAxisItem next = item->NextSibling;
    item->NextSibling = nullptr;
    PVirtualAxisItem carry = item;
    int i = 0;
    // Works like a binary carry: the new item merges with each full slot, earlier run first, until
    // it reaches a free slot. After items a..e, slot 0 holds e and slot 2 holds a..d. Slot 31 is
    // the last and only grows.
    for (; i < 31 && runs[i]; ++i) {
      carry = MergeRuns(runs[i], carry);
      runs[i] = nullptr;
    }
    runs[i] = carry;
    item = next;
  }
  PVirtualAxisItem sorted = nullptr;
  // Lower slots hold later items, so each higher slot is merged in as the earlier run.
  for (int i = 0; i < 32; ++i)
    if (runs[i]) sorted = sorted ? MergeRuns(runs[i], sorted) : runs[i];
  // Relink the doubly linked sibling list.
  PVirtualAxisItem prev = prefix;
  if (prefix)
    prefix->NextSibling = sorted;
  else
    parent->FirstChild = sorted;
  for (PVirtualAxisItem s = sorted; s; s = s->NextSibling) {
    s->PrevSibling = prev;
    prev = s;
  }
  parent->LastChild = prev;
  // Children are sorted too, each level with the same compare, unless OnAllowSortChilds refuses an
  // item.
  for (PVirtualAxisItem s = sorted; s; s = s->NextSibling)
    if (s->FirstChild && (!OnAllowSortChilds || OnAllowSortChilds(s))) SortSiblings(s->FirstChild);
}

void TVirtualGridAxis::SortItems(PVirtualAxisItem Start, PVirtualAxisItem CmpItem, int Mode) {
  // CmpItem is required even for mode 0.
  if (!OnCompareEvent || !CmpItem) return;
  // Ends the busy state however the sort ends (a compare handler may throw).
  struct TBusy {
    TCustomVirtualGrid* Grid;
    explicit TBusy(TCustomVirtualGrid* grid) : Grid(grid) { Grid->BeginBusy(); }
    ~TBusy() { Grid->EndBusy(); }
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;
  } busy(FGrid);
  // A null or root Start sorts the top level.
  if (!Start || Start == Root) Start = Root->FirstChild;
  if (Start) {
    // Compare reads the line and mode from members, because MergeRuns passes only the two items.
    FSortCmpItem = CmpItem;
    FSortMode = Mode;
    SortSiblings(Start);
    // Sorting changes the pre-order, so the numbers GetItem relies on are rebuilt.
    Renumber();
    Touch(true);
  }
}

namespace {
void ExpandLevel(PVirtualAxisItem First, int Depth, int Level) {
  for (PVirtualAxisItem item = First; item; item = item->NextSibling) {
    // Items at depth up to Level are expanded and their children visited. Deeper items that have
    // children are collapsed and not entered, so their descendants keep their flags. For example,
    // Level 1 expands top-level items and collapses their children that have children; Level 0
    // collapses every top-level parent.
    if (Depth <= Level) {
      item->States |= asExpanded;
      ExpandLevel(item->FirstChild, Depth + 1, Level);
    } else if (item->FirstChild) {
      item->States &= ~asExpanded;
    }
  }
}
}  // namespace

void TVirtualGridAxis::ExpandToLevel(int Level) {
  ExpandLevel(Root->FirstChild, 1, Level);
  Touch(true);
}
