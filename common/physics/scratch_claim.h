#pragma once

// Marks module-level scratch state (the shared simplex solver, the penetration directions)
// busy for one scope. The narrowphase is not reentrant: a query that starts while another one holds
// the same scratch would corrupt both, so that stops the program.
class PhysScratchClaim {
 public:
  // busy: the flag of the scratch; what: the query, for the message.
  PhysScratchClaim(bool* busy, const char* what);
  ~PhysScratchClaim() { *busy_ = false; }
  PhysScratchClaim(const PhysScratchClaim&) = delete;
  PhysScratchClaim& operator=(const PhysScratchClaim&) = delete;

 private:
  bool* busy_;
};
