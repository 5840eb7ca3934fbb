#pragma once
// Stands in for the object manager until it joins.
class TObjectManager {};
