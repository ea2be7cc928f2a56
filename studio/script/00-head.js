// The studio page script; sections follow in path order.
